#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The application's look, applied once at start-up: Roboto, the palette and one
// stylesheet built from Tokens. Screens never style widgets themselves; they pick
// variants through the kit's classes or these dynamic properties:
//   QPushButton  property "kind": "filled" (default), "tonal", "outlined", "text", "danger"
//   QLabel       use Label (property "role") rather than raw stylesheet text
//   QWidget      property "surface": "white", "lavender", "tint" (background fill)
class Theme final {
public:
    // Loads the fonts (Roboto, Material Icons), sets the palette, the default font
    // and the application stylesheet. Safe to call more than once.
    static void apply(QApplication& app);

    // The application stylesheet (exposed so tests and tools can inspect it).
    static QString styleSheet();

    // Roboto at a pixel size and weight, for widgets that paint text themselves.
    static QFont font(int pixelSize = 14, QFont::Weight weight = QFont::Normal);

    // Re-evaluates the stylesheet after a dynamic property ("kind", "role",
    // "surface", ...) changed on `widget`.
    static void repolish(QWidget* widget);
};
