/*
 * Renders icons as ligature glyphs of an icon font found on disk. The font is looked up and
 * registered once, and its family is cached for the life of the process. Every drawing path ends
 * in drawGlyph, which draws the icon name as text in that font, sized to the shorter side of the
 * rectangle. Icon::icon wraps a GlyphEngine, which draws freshly at whatever size QIcon asks for.
 * Icon::pixmap draws at a fixed device size and hands the result to Picture::cached under a key
 * built from the name, size, colour and ratio.
 */
#include "platform/ui/Icon.h"

#include "platform/ui/Picture.h"
#include "platform/ui/PixelRatio.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>

namespace {

QString loadIconFont() {
    QString path = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    if (!QFile::exists(path)) {
        // Other layouts of the same Debian font package.
        path.clear();
        // When the fixed path is missing, the fonts tree is searched recursively and the first
        // file with that name is used.
        QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("MaterialIcons-Regular.ttf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            path = it.next();
    }
    if (path.isEmpty())
        return {};
    // If registration fails, the family list comes back empty and an empty family is returned,
    // which later turns every icon into a no-op draw.
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

void drawGlyph(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    const QString family = Icon::fontFamily();
    // With no font, nothing is drawn rather than the icon name as plain text.
    if (family.isEmpty() || name.isEmpty())
        return;
    const qreal side = qMin(rect.width(), rect.height());
    QFont font = Icon::font(1);
    // The glyph is sized to the shorter side of the rectangle, at least 1 px: a 24x32 rectangle
    // gets a 24 px glyph, centred.
    font.setPixelSize(qMax(1, qRound(side)));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

// Draws the glyph at whatever size and scale Qt asks for, so icons stay vector-sharp.
class GlyphEngine final : public QIconEngine {
public:
    GlyphEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        drawGlyph(*painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // Qt asks for the size in logical pixels: a 24 px icon at scale 2 is drawn on a 48x48
        // pixmap, which then reports ratio 2.
        QPixmap result = pixmap(size * scale, mode, state);
        result.setDevicePixelRatio(scale);
        return result;
    }

    // A glyph scales to any size, so the requested size is always reported as the actual size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new GlyphEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("tavrin-glyph"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

QString Icon::fontFamily() {
    // The static is initialised on the first call only, so the disk search and font registration
    // happen at most once per process.
    static const QString family = loadIconFont();
    return family;
}

QFont Icon::font(int pixelSize) {
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    // A missing ligature must not fall back to another font and print the word.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QIcon Icon::icon(const QString& name, const QColor& color) {
    return QIcon(new GlyphEngine(name, color));
}

QPixmap Icon::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    devicePixelRatio = pixelRatioFor(devicePixelRatio);
    // The side is in device pixels: 24 logical px at ratio 1.5 gives 36. It is at least 1.
    const int side = qMax(1, qRound(size * devicePixelRatio));
    // Every row of a list shows the same icon: drawn once.
    const QString key =
        QStringLiteral("tavrin-icon:%1:%2:%3@%4").arg(name).arg(side).arg(color.rgba(), 0, 16).arg(devicePixelRatio);
    return Picture::cached(key, [&] {
        // Drawn in device pixels, so the glyph's size is rounded at the size it is shown.
        QPixmap pixmap = Picture::drawn(QSize(side, side), 1, [&](QPainter& painter) {
            drawGlyph(painter, QRectF(0, 0, side, side), name, color);
        });
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    });
}
