#pragma once

#include <QColor>

// The design tokens, usable from code (painting, charts, per-item colours).
// Widgets get the same values through the application stylesheet (Theme).
struct Tokens final {
    // Brand
    static inline const QColor primary{0x3F, 0x51, 0xB5};      // indigo
    static inline const QColor primaryDark{0x28, 0x35, 0x93};  // gradients end here
    static inline const QColor primaryTint{0xE8, 0xEA, 0xF6};  // light tint, selected states
    static inline const QColor primaryLight{0x9F, 0xA8, 0xDA}; // indigo 200: a filled control while disabled
    static inline const QColor primaryPale{0x79, 0x86, 0xCB};  // indigo 300: the splash gradient's start
    static inline const QColor primaryNight{0x1A, 0x23, 0x7E}; // indigo 900: the sign-in gradient's start
    static inline const QColor primaryBlack{0x0D, 0x14, 0x4F}; // the sign-in gradient's end
    static inline const QColor accent{0x00, 0x00, 0x00};

    // Surfaces
    static inline const QColor background{0xFF, 0xFF, 0xFF};
    static inline const QColor lavender{0xF3, 0xF0, 0xFF};
    static inline const QColor surface{0xFF, 0xFF, 0xFF};
    static inline const QColor divider{0xE0, 0xE0, 0xE0};
    static inline const QColor messageBar{0x32, 0x32, 0x38};
    static inline const QColor darkSurface{0x21, 0x21, 0x21};     // behind the assistant's opening animation
    static inline const QColor mediaBackground{0x00, 0x00, 0x00}; // a picture shown alone
    static inline const QColor pictureGround{0xB9, 0xC3, 0xFE};   // light indigo behind a post's picture
    static inline const QColor codeBackground{0xEC, 0xEF, 0xF1};  // blue grey 50: code blocks in answers
    static inline const QColor scrim{0x00, 0x00, 0x00};

    // Text
    static inline const QColor textPrimary{0x21, 0x21, 0x21};
    static inline const QColor textSecondary{0x75, 0x75, 0x75};
    static inline const QColor textOnPrimary{0xFF, 0xFF, 0xFF};
    static inline const QColor link{0x19, 0x76, 0xD2}; // blue 700

    // States
    static inline const QColor error{0xD3, 0x2F, 0x2F};
    static inline const QColor success{0x38, 0x8E, 0x3C};

    // Home sections
    static inline const QColor sectionInformation{0x9C, 0x27, 0xB0};
    static inline const QColor sectionAcademic{0x3F, 0x51, 0xB5};
    static inline const QColor sectionAdministrative{0x4C, 0xAF, 0x50};
    static inline const QColor sectionPractical{0xFF, 0x98, 0x00};

    // Home cards
    static inline const QColor deepPurple{0x67, 0x3A, 0xB7};
    static inline const QColor teal{0x00, 0x96, 0x88};
    static inline const QColor gradientGreen{0x43, 0xA0, 0x47};

    // Material 100 shades (tiles, list cards)
    static inline const QColor red100{0xFF, 0xCD, 0xD2};
    static inline const QColor indigo100{0xC5, 0xCA, 0xE9};
    static inline const QColor green100{0xC8, 0xE6, 0xC9};
    static inline const QColor orange100{0xFF, 0xE0, 0xB2};
    static inline const QColor purple100{0xE1, 0xBE, 0xE7};
    static inline const QColor blue100{0xBB, 0xDE, 0xFB};
    static inline const QColor grey100{0xF5, 0xF5, 0xF5};

    // Dark shades of the same hues (badges on those tiles)
    static inline const QColor red800{0xC6, 0x28, 0x28};
    static inline const QColor green800{0x2E, 0x7D, 0x32};
    static inline const QColor orange800{0xEF, 0x6C, 0x00};
    static inline const QColor purple700{0x7B, 0x1F, 0xA2};
    static inline const QColor blue800{0x15, 0x65, 0xC0};

    // Search matches marked in a document: a marker-pen yellow that keeps the text readable
    static inline const QColor highlight{0xFF, 0xEB, 0x3B, 110};
    static inline const QColor highlightEdge{0xF9, 0xA8, 0x25};

    // Geometry (logical pixels)
    static constexpr int spacing = 16;
    static constexpr int titleBarHeight = 56;
    static constexpr int cardRadius = 12;
    static constexpr int buttonRadius = 8;
    static constexpr int sheetRadius = 16;
    static constexpr int imageRadius = 12;
    static constexpr int iconSize = 24;
    static constexpr int readableWidth = 900; // content column on wide windows, centred
    static constexpr int railWidth = 80;
    static constexpr int railBreakpoint = 600; // rail from this width up, bottom bar below

    // Scrims (black at this opacity)
    static constexpr qreal scrimOpacity = 0.4;     // under dialogs, sheets, drawers and progress cards
    static constexpr qreal busyScrimOpacity = 0.5; // over a body that takes no input while it waits

    // Motion (milliseconds)
    static constexpr int shortMotion = 200;
    static constexpr int mediumMotion = 250;

    // A token colour made translucent (0..255), e.g. white circles on a coloured card.
    static QColor withAlpha(QColor colour, int alpha) {
        colour.setAlpha(alpha);
        return colour;
    }
};
