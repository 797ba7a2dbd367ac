/*
 * Pulls Lottie JSON out of a dotLottie ZIP with libzip and nlohmann::json, or passes plain JSON
 * through, then plays it with rlottie. load resets all playback state, reads and parses the file,
 * and keeps the animation; setSource defers that to the next turn of the event loop. play and stop
 * only set a flag: updateTimer runs the frame timer while the view is playing, loaded and visible,
 * and the show and hide events call it again. Each tick, advance moves the frame by the Loop or
 * Bounce rule, and paintEvent renders that frame at device pixels into a one-image cache.
 */
#include "platform/ui/LottieView.h"

#include "platform/Log.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <nlohmann/json.hpp>
#include <rlottie.h>
#include <zip.h>

namespace {

// Far above any real animation; keeps a hostile archive from filling memory.
constexpr zip_uint64_t maxEntryBytes = zip_uint64_t{32} * 1024 * 1024;

// The archive is opened read-only, so discarding it writes nothing.
struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};

std::optional<QByteArray> readEntry(zip_t* zip, const char* name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A failed stat, an unknown size or a size over the cap is rejected before any memory is
    // allocated.
    if (zip_stat(zip, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > maxEntryBytes)
        return std::nullopt;
    zip_file_t* file = zip_fopen(zip, name, 0);
    if (!file)
        return std::nullopt;
    // Left uninitialized: a read shorter than the stated size is rejected below, so no unfilled
    // bytes are returned.
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> firstManifestId(zip_t* zip) {
    const auto manifest = readEntry(zip, "manifest.json");
    if (!manifest)
        return std::nullopt;
    // Exceptions are off, so bad JSON gives a discarded value that fails is_object.
    const auto json = nlohmann::json::parse(manifest->constBegin(), manifest->constEnd(), nullptr, false);
    if (!json.is_object() || !json.contains("animations") || !json["animations"].is_array())
        return std::nullopt;
    // Entries without a string id are skipped, and the first one with an id wins.
    for (const auto& animation : json["animations"])
        if (animation.is_object() && animation.contains("id") && animation["id"].is_string())
            return animation["id"].get<std::string>();
    return std::nullopt;
}

} // namespace

QByteArray lottieJsonFromDotLottie(const QByteArray& archive, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // Leading whitespace is ignored; a JSON object passes through unchanged, and error is left
    // untouched.
    if (archive.trimmed().startsWith('{'))
        return archive;

    zip_error_t zipError;
    zip_error_init(&zipError);
    // freep 0 means libzip does not free the buffer; it stays owned by archive, which outlives the
    // zip handle in this function.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), archive.size(), 0, &zipError);
    if (!source) {
        zip_error_fini(&zipError);
        return fail(QStringLiteral("not a ZIP archive"));
    }
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!zip) {
        // When opening fails, the source was not taken over, so it is freed here; on success the
        // zip handle owns it.
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return fail(QStringLiteral("not a ZIP archive (") + why + QLatin1Char(')'));
    }
    zip_error_fini(&zipError);

    // Example: a manifest id "intro" reads "animations/intro.json"; if that entry is missing or
    // unreadable, the scan below runs.
    if (const auto id = firstManifestId(zip.get())) {
        const std::string name = "animations/" + *id + ".json";
        if (const auto json = readEntry(zip.get(), name.c_str()))
            return *json;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // The first readable .json under animations/, in archive order.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        const QByteArray entry(name);
        if (entry.startsWith("animations/") && entry.endsWith(".json"))
            if (const auto json = readEntry(zip.get(), name))
                return *json;
    }
    return fail(QStringLiteral("no animation in the archive"));
}

LottieView::LottieView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_timer, &QTimer::timeout, this, &LottieView::advance);
}

LottieView::~LottieView() = default;

void LottieView::setSource(const QString& path, bool autoPlay) {
    // The timer's context is this, so the load is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this, path, autoPlay] {
        if (load(path) && autoPlay)
            play();
    });
}

bool LottieView::load(const QString& path) {
    // Cleared before reading, so a failed load leaves a view that paints nothing rather than the
    // old animation.
    stop();
    m_animation.reset();
    m_cache = QImage();
    m_cachedFrame = -1;
    m_frame = 0;
    m_direction = 1;
    update();

    const auto fail = [&path](const QString& why) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not load animation ") + path + QStringLiteral(": ") +
                                               why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QString error;
    const QByteArray json = lottieJsonFromDotLottie(file.readAll(), &error);
    if (json.isEmpty())
        return fail(error);
    auto animation = rlottie::Animation::loadFromData(json.toStdString(), path.toStdString(), "", false);
    // An animation with no frames counts as a failure.
    if (!animation || animation->totalFrame() == 0)
        return fail(QStringLiteral("not a Lottie animation"));

    size_t width = 0;
    size_t height = 0;
    animation->size(width, height);
    // Used by sizeHint.
    m_naturalSize = QSize(int(width), int(height));
    m_animation = std::move(animation);
    updateGeometry();
    update();
    Q_EMIT loaded();
    return true;
}

int LottieView::frameCount() const {
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

double LottieView::frameRate() const {
    return m_animation ? m_animation->frameRate() : 0.0;
}

void LottieView::play() {
    m_playing = true;
    updateTimer();
}

void LottieView::stop() {
    m_playing = false;
    updateTimer();
}

void LottieView::updateTimer() {
    // No frames are drawn for a hidden widget.
    if (m_playing && m_animation && isVisible()) {
        // A rate of zero or below falls back to 30; at 60 fps the interval is qRound(16.67) = 17
        // ms, and qMax keeps it at least 1 ms.
        const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
        m_timer.start(qMax(1, qRound(1000.0 / rate)));
    } else {
        m_timer.stop();
    }
}

void LottieView::advance() {
    const int last = frameCount() - 1;
    // With one frame or none, there is nothing to step through.
    if (last <= 0)
        return;
    if (m_mode == Mode::Loop) {
        // Example: with 60 frames, 59 goes to 0.
        m_frame = m_frame >= last ? 0 : m_frame + 1;
    } else {
        // Bounce flips direction at either end before stepping; with 3 frames the sequence runs 0,
        // 1, 2, 1, 0, 1, and so on.
        if ((m_direction > 0 && m_frame >= last) || (m_direction < 0 && m_frame <= 0))
            m_direction = -m_direction;
        m_frame = qBound(0, m_frame + m_direction, last);
    }
    update();
    Q_EMIT frameChanged(m_frame);
}

QImage LottieView::renderFrame(int frame, const QSize& pixelSize) const {
    if (!m_animation || pixelSize.isEmpty())
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // rlottie draws straight into the image's bytes, using its real row stride.
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(image.width()), size_t(image.height()),
                             size_t(image.bytesPerLine()));
    // The frame is clamped, so any int is accepted.
    m_animation->renderSync(size_t(qBound(0, frame, frameCount() - 1)), surface, true);
    return image;
}

QSize LottieView::sizeHint() const {
    return m_naturalSize.isValid() ? m_naturalSize : QSize(0, 0);
}

void LottieView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    if (!m_animation)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Re-renders on a new frame or a new pixel size, which also covers a move to a screen with
    // another ratio.
    if (m_cachedFrame != m_frame || m_cache.size() != pixels) {
        m_cache = renderFrame(m_frame, pixels);
        m_cache.setDevicePixelRatio(ratio);
        m_cachedFrame = m_frame;
    }
    if (m_cache.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_cache);
}

void LottieView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release is checked: it must be the left button, inside the widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void LottieView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Playback resumes on show if play was asked for; hideEvent stops the timer the same way.
    updateTimer();
}

void LottieView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}
