#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "platform/ui/Tokens.h"

// Icons from the Material Icons font (Debian fonts-material-design-icons-iconfont),
// named by their ligature: "home", "arrow_back", "search", "cloud_off", "download_done"...
// Rendered at the device pixel ratio, so they stay sharp at 200 % scaling.
class Icon final {
public:
    // A QIcon that renders `name` in `color` at whatever size and ratio Qt asks for.
    // Disabled mode is drawn at 38 % opacity.
    static QIcon icon(const QString& name, const QColor& color = Tokens::textPrimary);

    // A pixmap `size` logical pixels square, for `devicePixelRatio` (0 = the
    // application's highest screen ratio).
    static QPixmap pixmap(const QString& name, int size = Tokens::iconSize, const QColor& color = Tokens::textPrimary,
                          qreal devicePixelRatio = 0);

    // The font family of the loaded icon font (empty when the font is missing,
    // in which case icons are drawn empty rather than as words).
    static QString fontFamily();
    // The icon font at a pixel size, for widgets that paint glyphs themselves.
    static QFont font(int pixelSize = Tokens::iconSize);
};
