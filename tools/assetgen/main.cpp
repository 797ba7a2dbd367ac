// Draws Tavrin's PNG assets with QPainter so that every picture the program
// ships is our own. Usage: assetgen <assets-folder> [<asset-store-folder>]
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>

namespace {

// The palette shared by the drawings below.
const QColor kIndigo(0x3F, 0x51, 0xB5);
const QColor kIndigoDark(0x28, 0x35, 0x93);
const QColor kIndigoLight(0x5C, 0x6B, 0xC0);
const QColor kIndigoTint(0xE8, 0xEA, 0xF6);
const QColor kIndigo100(0xC5, 0xCA, 0xE9);
const QColor kIndigo200(0x9F, 0xA8, 0xDA);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kNavy(0x1A, 0x23, 0x7E);

// Premultiplied ARGB cleared to transparent, so any pixel not painted stays see-through in the
// PNG.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Smooths shapes, text and transformed images; with no pen, shapes are filled without an outline
// until a function sets one.
void setup(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
}

// An open book whose spine stands at `cx`, pages from `top` to `bottom`.
void drawBook(QPainter& p, qreal cx, qreal top, qreal bottom, qreal halfWidth, const QColor& left, const QColor& right,
              const QColor& lines) {
    // Every position scales with h and halfWidth, so the same book fits the icon, the seal and the
    // banner. Each page's outer corner rises above top (the control points sit 6% of h higher),
    // and both pages meet at the spine at bottom.
    const qreal h = bottom - top;
    QPainterPath l;
    l.moveTo(cx, top + h * 0.10);
    l.cubicTo(cx - halfWidth * 0.35, top - h * 0.06, cx - halfWidth * 0.75, top - h * 0.06, cx - halfWidth,
              top + h * 0.02);
    l.lineTo(cx - halfWidth, bottom - h * 0.10);
    l.cubicTo(cx - halfWidth * 0.70, bottom - h * 0.18, cx - halfWidth * 0.30, bottom - h * 0.12, cx, bottom);
    l.closeSubpath();
    QPainterPath r;
    // The right page mirrors the left, with each x offset added instead of subtracted.
    r.moveTo(cx, top + h * 0.10);
    r.cubicTo(cx + halfWidth * 0.35, top - h * 0.06, cx + halfWidth * 0.75, top - h * 0.06, cx + halfWidth,
              top + h * 0.02);
    r.lineTo(cx + halfWidth, bottom - h * 0.10);
    r.cubicTo(cx + halfWidth * 0.70, bottom - h * 0.18, cx + halfWidth * 0.30, bottom - h * 0.12, cx, bottom);
    r.closeSubpath();
    p.setBrush(left);
    p.drawPath(l);
    p.setBrush(right);
    p.drawPath(r);

    // Text lines, following the page curve.
    QPen pen(lines, h * 0.035, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Three lines per page at 30%, 47% and 64% of the height; side picks the left or right page.
    for (int i = 0; i < 3; ++i) {
        const qreal y = top + h * (0.30 + 0.17 * i);
        for (int side : {-1, 1}) {
            QPainterPath line;
            line.moveTo(cx + side * halfWidth * 0.20, y + h * 0.02);
            line.cubicTo(cx + side * halfWidth * 0.40, y - h * 0.05, cx + side * halfWidth * 0.60, y - h * 0.06,
                         cx + side * halfWidth * 0.80, y - h * 0.03);
            p.drawPath(line);
        }
    }
    // Puts back the no-pen state from setup, so later fills get no outline.
    p.setPen(Qt::NoPen);
}

// A mortarboard: the diamond top centred at (cx, cy), `w` wide.
void drawCap(QPainter& p, qreal cx, qreal cy, qreal w, const QColor& top, const QColor& band, const QColor& tassel) {
    // The diamond is 40% as tall as it is wide, since hh is a fifth of w.
    const qreal hw = w / 2;
    const qreal hh = w * 0.20;
    // The band under the diamond is drawn first, so the diamond covers its top edge.
    QPainterPath skull;
    skull.moveTo(cx - hw * 0.58, cy + hh * 0.20);
    skull.lineTo(cx - hw * 0.58, cy + hh * 1.35);
    skull.quadTo(cx, cy + hh * 2.05, cx + hw * 0.58, cy + hh * 1.35);
    skull.lineTo(cx + hw * 0.58, cy + hh * 0.20);
    skull.closeSubpath();
    p.setBrush(band);
    p.drawPath(skull);

    QPainterPath diamond;
    diamond.moveTo(cx, cy - hh);
    diamond.lineTo(cx + hw, cy);
    diamond.lineTo(cx, cy + hh);
    diamond.lineTo(cx - hw, cy);
    diamond.closeSubpath();
    p.setBrush(top);
    p.drawPath(diamond);

    QPen cord(tassel, w * 0.028, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(cord);
    p.setBrush(Qt::NoBrush);
    // The cord runs from the centre to the right, then down to the tassel end.
    QPainterPath c;
    c.moveTo(cx, cy);
    c.lineTo(cx + hw * 0.80, cy + hh * 0.12);
    c.lineTo(cx + hw * 0.80, cy + hh * 1.55);
    p.drawPath(c);
    p.setPen(Qt::NoPen);
    p.setBrush(tassel);
    p.drawEllipse(QPointF(cx, cy), w * 0.035, w * 0.035 * 0.6);
    QPainterPath end;
    end.addRoundedRect(QRectF(cx + hw * 0.80 - w * 0.030, cy + hh * 1.45, w * 0.060, w * 0.11), w * 0.015, w * 0.015);
    p.drawPath(end);
}

QImage appIcon(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    setup(p);
    // Drawn in a 512-unit space and scaled, so each requested size is a fresh vector render.
    p.scale(size / 512.0, size / 512.0);

    // Soft drop shadow under the tile.
    for (int i = 0; i < 10; ++i) {
        p.setBrush(QColor(0, 0, 0, 5));
        p.drawRoundedRect(QRectF(24 - i * 0.6, 30 - i * 0.2, 464 + i * 1.2, 464 + i * 1.2), 108, 108);
    }
    QLinearGradient bg(QPointF(24, 20), QPointF(488, 484));
    bg.setColorAt(0, kIndigoLight);
    bg.setColorAt(1, kIndigoDark);
    p.setBrush(bg);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(24, 20, 464, 464), 104, 104);
    p.drawPath(tile);

    // A faint light from the top left.
    p.save();
    // Clipped to the tile, so the glow's square never reaches the shadow or the transparent
    // corners.
    p.setClipPath(tile);
    QRadialGradient glow(QPointF(120, 90), 360);
    glow.setColorAt(0, QColor(255, 255, 255, 46));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawRect(QRectF(0, 0, 512, 512));
    p.restore();

    // The book below the cap, both centred on the 512-unit tile.
    drawBook(p, 256, 282, 420, 150, Qt::white, kIndigoTint, QColor(0x9F, 0xA8, 0xDA, 170));
    drawCap(p, 256, 172, 300, Qt::white, kIndigoTint, kAmber);
    return image;
}

// Letters set along an arc, for the seal's ring text.
void drawArcText(QPainter& p, const QPointF& centre, qreal radius, const QString& text, qreal startDeg, qreal spanDeg,
                 bool bottom) {
    // Letters keep their font advances, scaled so the whole text covers spanDeg of the circle:
    // scale is the arc length over the natural width; for example 136 degrees at radius 196 gives
    // about 465 px of arc.
    const QFontMetricsF fm(p.font());
    qreal total = 0;
    for (QChar ch : text)
        total += fm.horizontalAdvance(ch);
    const qreal scale = qDegreesToRadians(spanDeg) * radius / total;
    qreal angle = startDeg;
    for (QChar ch : text) {
        const qreal adv = fm.horizontalAdvance(ch) * scale;
        const qreal step = qRadiansToDegrees(adv / radius);
        // Each letter is rotated about its own middle; on the bottom arc the angle decreases so
        // the text still reads left to right.
        const qreal mid = angle + (bottom ? -step / 2 : step / 2);
        p.save();
        p.translate(centre);
        p.rotate(mid);
        if (bottom) {
            p.translate(0, radius);
            // Centres the glyph on its point and lowers it by 35% of the ascent, so letters sit
            // across the ring line rather than on it.
            p.drawText(QPointF(-fm.horizontalAdvance(ch) / 2, fm.ascent() * 0.35), QString(ch));
        } else {
            p.translate(0, -radius);
            p.drawText(QPointF(-fm.horizontalAdvance(ch) / 2, fm.ascent() * 0.35), QString(ch));
        }
        p.restore();
        angle += bottom ? -step : step;
    }
}

QImage universityLogo() {
    const int size = 512;
    QImage image = canvas(size, size);
    QPainter p(&image);
    setup(p);
    const QPointF c(256, 256);

    // Filled circles from large to small leave rings: an outer edge, a thin line, the wide band
    // for the ring text, another thin line and the white centre.
    p.setBrush(kNavy);
    p.drawEllipse(c, 248, 248);
    p.setBrush(kAmber);
    p.drawEllipse(c, 236, 236);
    p.setBrush(kNavy);
    p.drawEllipse(c, 228, 228);
    p.setBrush(kAmber);
    p.drawEllipse(c, 164, 164);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 156, 156);

    QFont ring(QStringLiteral("Roboto"));
    ring.setPixelSize(34);
    ring.setWeight(QFont::Bold);
    ring.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(ring);
    p.setPen(Qt::white);
    // The top text spans -68 to +68 degrees round the top; the bottom text starts at 66 and runs
    // back 132 degrees.
    drawArcText(p, c, 196, QStringLiteral("DISTANCE ACADEMIC"), -68, 136, false);
    drawArcText(p, c, 196, QStringLiteral("RESOURCE NETWORK"), 66, 132, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // A star at each end of the text band: at ±90 degrees the points are (60, 256) and (452, 256).
    for (int side : {-1, 1}) {
        const qreal a = qDegreesToRadians(side * 90.0);
        const QPointF at(c.x() + 196 * qSin(a), c.y() - 196 * qCos(a));
        QPainterPath star;
        // Ten points, 36 degrees apart, alternating radius 15 and 6.5 and starting straight up,
        // make a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 6.5 : 15;
            const qreal t = qDegreesToRadians(i * 36.0 - 90);
            const QPointF pt(at.x() + r * qCos(t), at.y() + r * qSin(t));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    }

    // Inside: a torch flame over an open book and the short name.
    QPainterPath flame;
    // Two mirrored curves meet at the top and bottom points of the flame.
    flame.moveTo(256, 128);
    flame.cubicTo(292, 168, 290, 196, 256, 214);
    flame.cubicTo(222, 196, 220, 168, 256, 128);
    QLinearGradient fg(QPointF(256, 128), QPointF(256, 214));
    fg.setColorAt(0, QColor(0xFF, 0xA0, 0x00));
    fg.setColorAt(1, QColor(0xF5, 0x7C, 0x00));
    p.setBrush(fg);
    p.drawPath(flame);
    // A small book sits just under the flame.
    drawBook(p, 256, 218, 286, 80, kNavy, kIndigo, QColor(255, 255, 255, 150));

    QFont name(QStringLiteral("Roboto"));
    name.setPixelSize(62);
    name.setWeight(QFont::Black);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(name);
    p.setPen(kNavy);
    // Centred in a box across the white disc, below the book.
    p.drawText(QRectF(100, 292, 312, 72), Qt::AlignCenter, QStringLiteral("DARNU"));
    QFont est(QStringLiteral("Roboto"));
    est.setPixelSize(18);
    est.setWeight(QFont::Medium);
    est.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(est);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(QRectF(100, 358, 312, 28), Qt::AlignCenter, QStringLiteral("UNIVERSITY"));
    return image;
}

// Backdrop blob and a soft floor shadow.
void drawBackdrop(QPainter& p) {
    // A round blob that fades out in its last 15%, behind everything else.
    QRadialGradient blob(QPointF(320, 230), 210);
    blob.setColorAt(0, kIndigoTint);
    blob.setColorAt(0.85, QColor(0xE8, 0xEA, 0xF6, 200));
    blob.setColorAt(1, QColor(0xE8, 0xEA, 0xF6, 0));
    p.setBrush(blob);
    p.drawEllipse(QPointF(320, 230), 210, 200);
    // A flat, faint ellipse under the folder serves as its floor shadow.
    p.setBrush(QColor(0x28, 0x35, 0x93, 28));
    p.drawEllipse(QPointF(320, 408), 190, 18);
}

// An open, empty folder.
void drawEmptyFolder(QPainter& p) {
    // The back panel with its tab, drawn first so the sheet and the front cover it.
    QPainterPath back;
    back.moveTo(170, 150);
    back.lineTo(280, 150);
    back.lineTo(306, 176);
    back.lineTo(470, 176);
    back.quadTo(482, 176, 482, 188);
    back.lineTo(482, 380);
    back.lineTo(158, 380);
    back.lineTo(158, 162);
    back.quadTo(158, 150, 170, 150);
    p.setBrush(kIndigo200);
    p.drawPath(back);

    // A blank sheet peeking out.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(200, 124, 220, 200), 10, 10);
    p.setBrush(kIndigoTint);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(226, 156 + i * 30, i == 3 ? 110 : 168, 12), 6, 6);

    // The front panel tapers toward the bottom and covers the lower part of the sheet.
    QPainterPath front;
    front.moveTo(150, 226);
    front.quadTo(148, 212, 162, 212);
    front.lineTo(478, 212);
    front.quadTo(492, 212, 490, 226);
    front.lineTo(472, 370);
    front.quadTo(470, 382, 458, 382);
    front.lineTo(182, 382);
    front.quadTo(170, 382, 168, 370);
    front.closeSubpath();
    QLinearGradient fg(QPointF(0, 212), QPointF(0, 382));
    fg.setColorAt(0, kIndigo100);
    fg.setColorAt(1, QColor(0xB3, 0xBA, 0xE3));
    p.setBrush(fg);
    p.drawPath(front);
}

// Magnifying glass over the folder's corner.
void drawMagnifyingGlass(QPainter& p) {
    p.save();
    // Translated and turned so the glass is drawn around (0, 0), with the handle below it before
    // the turn.
    p.translate(450, 330);
    p.rotate(-40);
    p.setBrush(kIndigoDark);
    p.drawRoundedRect(QRectF(-11, 46, 22, 78), 11, 11);
    p.setBrush(kIndigo);
    p.drawEllipse(QPointF(0, 0), 56, 56);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 235));
    p.drawEllipse(QPointF(0, 0), 42, 42);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 255));
    QPen shine(QColor(0xC5, 0xCA, 0xE9), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shine);
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree: a 60-degree highlight starting at 100
    // degrees.
    p.drawArc(QRectF(-28, -28, 56, 56), 100 * 16, 60 * 16);
    p.restore();
}

// A few sparkles around.
void drawSparkles(QPainter& p) {
    p.setPen(Qt::NoPen);
    // Four curves bending through the centre make a four-pointed sparkle of radius r.
    auto sparkle = [&p](QPointF at, qreal r, QColor colour) {
        QPainterPath s;
        s.moveTo(at.x(), at.y() - r);
        s.quadTo(at.x(), at.y(), at.x() + r, at.y());
        s.quadTo(at.x(), at.y(), at.x(), at.y() + r);
        s.quadTo(at.x(), at.y(), at.x() - r, at.y());
        s.quadTo(at.x(), at.y(), at.x(), at.y() - r);
        p.setBrush(colour);
        p.drawPath(s);
    };
    sparkle(QPointF(132, 118), 16, kIndigo200);
    sparkle(QPointF(520, 128), 12, kAmber);
    sparkle(QPointF(112, 300), 9, kAmber);
    sparkle(QPointF(540, 240), 18, kIndigo100);
}

QImage emptyIllustration() {
    // Drawn back to front: the backdrop, the folder, the glass over it, the sparkles last.
    QImage image = canvas(640, 480);
    QPainter p(&image);
    setup(p);
    drawBackdrop(p);
    drawEmptyFolder(p);
    drawMagnifyingGlass(p);
    drawSparkles(p);
    return image;
}

// The home banner served from the asset store (not compiled into the program).
QImage storeBanner() {
    QImage image = canvas(800, 500);
    QPainter p(&image);
    setup(p);
    QLinearGradient bg(QPointF(0, 0), QPointF(800, 500));
    bg.setColorAt(0, kIndigoLight);
    bg.setColorAt(1, kIndigoDark);
    p.fillRect(image.rect(), bg);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(690, 80), 220, 220);
    p.drawEllipse(QPointF(760, 460), 150, 150);
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawEllipse(QPointF(40, 470), 180, 180);

    p.save();
    // Places the 512-unit icon drawing so its centre (256, 256) lands at (560, 250), at 90% size.
    p.translate(560, 250);
    p.scale(0.9, 0.9);
    p.translate(-256, -256);
    drawBook(p, 256, 282, 420, 150, Qt::white, kIndigoTint, QColor(0x9F, 0xA8, 0xDA, 170));
    drawCap(p, 256, 172, 300, Qt::white, kIndigoTint, kAmber);
    p.restore();

    QFont title(QStringLiteral("Roboto"));
    title.setPixelSize(76);
    title.setWeight(QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(56, 130, 400, 96), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavrin"));
    QFont sub(QStringLiteral("Roboto"));
    sub.setPixelSize(30);
    sub.setWeight(QFont::Medium);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(QRectF(58, 226, 420, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Your DARNU Companion"));
    QFont small(QStringLiteral("Roboto"));
    small.setPixelSize(22);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(58, 276, 330, 70), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Notices, study material, assignments and results in one place."));
    p.setBrush(kAmber);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(58, 372, 170, 48), 24, 24);
    QFont chip(QStringLiteral("Roboto"));
    chip.setPixelSize(20);
    chip.setWeight(QFont::Bold);
    p.setFont(chip);
    p.setPen(kNavy);
    p.drawText(QRectF(58, 372, 170, 48), Qt::AlignCenter, QStringLiteral("Free for all"));
    return image;
}

// Prints each outcome and returns whether the file was written, so main keeps going after a
// failure.
bool save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // Exit code 2 for a missing folder argument, 1 if any file failed, 0 otherwise.
    if (argc < 2) {
        std::fprintf(stderr, "usage: assetgen <assets-folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = save(appIcon(512), out.filePath(QStringLiteral("app_icon.png")));
    // The desktop's icon theme sizes, each drawn afresh rather than scaled down from 512 px.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        // Creates the nested size folder under out; its result is not checked, so a missing folder
        // shows up as a failed save.
        out.mkpath(folder);
        // save comes before && ok, so an earlier failure never skips later files, and ok only
        // carries the failure forward.
        ok = save(appIcon(size), out.filePath(folder + QStringLiteral("/tavrin.png"))) && ok;
    }
    ok = save(universityLogo(), out.filePath(QStringLiteral("darnu.png"))) && ok;
    ok = save(emptyIllustration(), out.filePath(QStringLiteral("empty.png"))) && ok;
    // Optional second folder: the asset store's files (uploaded by hand, not compiled in).
    if (argc > 2) {
        const QDir store(QString::fromLocal8Bit(argv[2]));
        store.mkpath(QStringLiteral("assets"));
        ok = save(storeBanner(), store.filePath(QStringLiteral("assets/tavrin_banner.png"))) && ok;
    }
    return ok ? 0 : 1;
}
