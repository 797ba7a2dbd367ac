#include "app/AnimationView.h"

#include "platform/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <rlottie.h>
#include <zip.h>

namespace {

QByteArray readEntry(zip_t* archive, const char* name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > 16 * 1024 * 1024)
        return {};
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size) ? bytes : QByteArray();
}

} // namespace

QByteArray AnimationView::lottieJsonFromDotLottie(const QByteArray& archiveBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &error);
    if (!source)
        return {};
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        return {};
    }
    QByteArray json;
    const QJsonDocument manifest = QJsonDocument::fromJson(readEntry(archive, "manifest.json"));
    const QString id = manifest.object()
                           .value(QStringLiteral("animations"))
                           .toArray()
                           .first()
                           .toObject()
                           .value(QStringLiteral("id"))
                           .toString();
    if (!id.isEmpty() && !id.contains(QLatin1Char('/')))
        json = readEntry(archive, QStringLiteral("animations/%1.json").arg(id).toUtf8().constData());
    zip_close(archive);
    return json;
}

AnimationView::AnimationView(const QString& resource, int height, QWidget* parent)
    : QWidget(parent)
    , m_resource(resource)
    , m_height(height)
    , m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_timer, &QTimer::timeout, this, &AnimationView::advance);
    // Loaded after the first frame of the screen, so the screen shows at once.
    QTimer::singleShot(0, this, &AnimationView::load);
}

AnimationView::~AnimationView() = default;

int AnimationView::frameCount() const {
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

void AnimationView::load() {
    QFile file(m_resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp).noquote() << QStringLiteral("Animation not found: ") + m_resource;
        return;
    }
    const QByteArray json = lottieJsonFromDotLottie(file.readAll());
    if (json.isEmpty()) {
        qCWarning(lcApp).noquote() << QStringLiteral("Animation unreadable: ") + m_resource;
        return;
    }
    m_animation = rlottie::Animation::loadFromData(json.toStdString(), m_resource.toStdString());
    if (!m_animation) {
        qCWarning(lcApp).noquote() << QStringLiteral("Animation unreadable: ") + m_resource;
        return;
    }
    size_t w = 0;
    size_t h = 0;
    m_animation->size(w, h);
    m_naturalSize = QSize(int(w), int(h));
    m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
    m_timer->setInterval(int(1000 / m_frameRate));
    updateGeometry();
    if (isVisible())
        m_timer->start();
    update();
    Q_EMIT loaded();
}

void AnimationView::advance() {
    if (!m_animation)
        return;
    m_frame = (m_frame + 1) % qMax(1, frameCount());
    update();
}

void AnimationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_animation)
        m_timer->start();
}

void AnimationView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

QSize AnimationView::sizeHint() const {
    if (m_naturalSize.isEmpty())
        return {m_height, m_height};
    return {m_height * m_naturalSize.width() / m_naturalSize.height(), m_height};
}

QSize AnimationView::minimumSizeHint() const {
    return {m_height / 3, m_height / 3};
}

void AnimationView::paintEvent(QPaintEvent*) {
    if (!m_animation || m_naturalSize.isEmpty())
        return;
    // Fit the animation inside the widget, keeping its proportions.
    QSizeF target = QSizeF(m_naturalSize).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (target * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_buffer.size() != pixels)
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_buffer.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_buffer.bits()), size_t(pixels.width()),
                             size_t(pixels.height()), size_t(m_buffer.bytesPerLine()));
    m_animation->renderSync(size_t(m_frame), surface);
    m_buffer.setDevicePixelRatio(ratio);
    QPainter p(this);
    p.drawImage(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2), m_buffer);
}
