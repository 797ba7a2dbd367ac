#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The application's look, applied once at start-up: Roboto, the palette and one
// stylesheet built from Tokens. Screens never style widgets themselves; they pick
// variants through the kit's classes or these dynamic properties:
//   QPushButton  property "kind": "filled" (default), "tonal", "outlined", "text", "danger"
//   QLabel       use Label (property "role") rather than raw stylesheet text
//   QWidget      a surface colour through setSurface
class Theme final {
public:
    enum class Surface {
        White,
        Lavender, // pages that ask for it (FAQ)
        Tint,     // the primary tint: bands, selected areas
        Primary,  // headers in the primary colour
        Grey,     // grey 100 behind a grid of cards
        Dark,     // behind an opening animation
        Media,    // black behind a picture shown alone
        Picture,  // light indigo behind a picture in a page
    };

    // Loads the fonts (Roboto, Material Icons), sets the palette, the default font
    // and the application stylesheet. Safe to call more than once.
    static void apply(QApplication& app);

    // The application stylesheet (exposed so tests and tools can inspect it).
    static QString styleSheet();

    // Roboto at a pixel size and weight, for widgets that paint text themselves.
    static QFont font(int pixelSize = 14, QFont::Weight weight = QFont::Normal);

    // Fills `widget`'s background with a surface colour.
    static void setSurface(QWidget* widget, Surface surface);

    // Re-evaluates the stylesheet after a dynamic property ("kind", "role",
    // "surface", ...) changed on `widget`.
    static void repolish(QWidget* widget);
};
