/*
 * Builds the application's look from the colour tokens. apply sets the Fusion style when it
 * exists, Roboto with a Devanagari fallback, a palette, and the stylesheet that styleSheet
 * assembles. styleSheet joins the per-widget CSS blocks in order, and fillTokens swaps each @name
 * placeholder for its token's hex colour. Widgets choose variants through dynamic properties that
 * the blocks' selectors match. setSurface and repolish set such a property and make Qt evaluate
 * the stylesheet again, because a changed property alone does not restyle a widget.
 */
#include "platform/ui/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "platform/ui/Tokens.h"

namespace {
// QColor::HexRgb gives "#RRGGBB" without alpha, so only a token's opaque colour reaches the
// stylesheet. The translucent rgba() values in the blocks are written out literally instead.
QString hex(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// Placeholders in the stylesheet template name tokens, so the values live in one place.
// A name that starts with another name comes before it.
QString fillTokens(QString css) {
    // Replacement runs top to bottom over the whole text. If "@primary" came first, "@primaryDark"
    // would become the primary colour's hex followed by "Dark", which is no colour. With the
    // longer names first, each is gone before "@primary" is replaced. A placeholder that is not in
    // this table stays in the CSS as literal text.
    const std::pair<const char*, QColor> colours[] = {
        {"@primaryDark", Tokens::primaryDark},
        {"@primaryTint", Tokens::primaryTint},
        {"@primaryLight", Tokens::primaryLight},
        {"@primary", Tokens::primary},
        {"@lavender", Tokens::lavender},
        {"@divider", Tokens::divider},
        {"@textPrimary", Tokens::textPrimary},
        {"@textSecondary", Tokens::textSecondary},
        {"@error", Tokens::error},
        {"@indigo100", Tokens::indigo100},
        {"@messageBar", Tokens::messageBar},
        {"@darkSurface", Tokens::darkSurface},
        {"@mediaBackground", Tokens::mediaBackground},
        {"@grey100", Tokens::grey100},
        {"@pictureGround", Tokens::pictureGround},
    };
    // QString::replace swaps every occurrence, so one token may appear in any number of rules.
    for (const auto& [name, colour] : colours)
        css.replace(QLatin1String(name), hex(colour));
    return css;
}
} // namespace

namespace {
// Roboto has no Devanagari: study units carry Hindi titles.
const QString DevanagariFallback = QStringLiteral("Noto Sans Devanagari");
} // namespace

// Roboto is tried first and the Devanagari family second, so glyphs Roboto lacks come from the
// fallback. The size is set in pixels to match the px font sizes of the stylesheet.
QFont Theme::font(int pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Roboto"));
    font.setFamilies({QStringLiteral("Roboto"), DevanagariFallback});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void Theme::setSurface(QWidget* widget, Surface surface) {
    // The entries follow the order of Theme::Surface, because the enum's integer value indexes
    // them. For example, Surface::Grey is 4, which gives "grey", and that matches
    // QWidget[surface="grey"] and paints @grey100. A new Surface needs its name at the same
    // position here.
    static const char* const names[] = {"white", "lavender", "tint", "primary", "grey", "dark", "media", "picture"};
    // Without this attribute a plain QWidget does not paint a stylesheet background, so the
    // surface colour would not show.
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setProperty("surface", QString::fromLatin1(names[int(surface)]));
    repolish(widget);
}

// Qt does not re-run stylesheet selectors when a dynamic property changes. Unpolishing and
// polishing again makes rules such as [error="true"] or [surface="dark"] take effect, and update
// then schedules a repaint with the new look.
void Theme::repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void Theme::apply(QApplication& app) {
    // QStyleFactory::create returns null when Fusion is not available, and the current style then
    // stays. The stylesheet below is applied either way.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // Any Roboto font, however it was made, falls back to Devanagari glyphs before the system's choice.
    QFont::insertSubstitution(QStringLiteral("Roboto"), DevanagariFallback);
    // The default 14 px matches QLabel[role="body"] and the 14px most controls get in the
    // stylesheet.
    app.setFont(font(14));

    // The palette gives colours wherever no stylesheet rule sets one: window background, text,
    // selection highlight, links and tooltips. It goes on before the stylesheet, whose rules take
    // precedence for the widgets they match.
    QPalette palette;
    palette.setColor(QPalette::Window, Tokens::background);
    palette.setColor(QPalette::WindowText, Tokens::textPrimary);
    palette.setColor(QPalette::Base, Tokens::surface);
    palette.setColor(QPalette::AlternateBase, Tokens::primaryTint);
    palette.setColor(QPalette::Text, Tokens::textPrimary);
    palette.setColor(QPalette::PlaceholderText, Tokens::textSecondary);
    palette.setColor(QPalette::Button, Tokens::surface);
    palette.setColor(QPalette::ButtonText, Tokens::primary);
    palette.setColor(QPalette::Highlight, Tokens::primary);
    palette.setColor(QPalette::HighlightedText, Tokens::textOnPrimary);
    palette.setColor(QPalette::Link, Tokens::primary);
    palette.setColor(QPalette::LinkVisited, Tokens::primaryDark);
    palette.setColor(QPalette::ToolTipBase, Tokens::messageBar);
    palette.setColor(QPalette::ToolTipText, Tokens::textOnPrimary);
    // The two-argument setColor calls above fill every colour group. These three calls change only
    // the Disabled group, so disabled text, labels and button text use the secondary colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, Tokens::textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Tokens::textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Tokens::textSecondary);
    app.setPalette(palette);

    // The stylesheet goes on last, after style, font and palette, and it is rebuilt from the
    // blocks on each call.
    app.setStyleSheet(styleSheet());
}

namespace {

// One block per kind of widget, joined in this order (later rules win over earlier ones of equal weight).
constexpr const char* styleBlocks[] = {
    // surfaces
    R"css(
Screen, #navigator { background: #FFFFFF; }
Screen[surface="lavender"], QWidget[surface="lavender"] { background: @lavender; }
QWidget[surface="white"] { background: #FFFFFF; }
QWidget[surface="tint"] { background: @primaryTint; }
QWidget[surface="primary"] { background: @primary; }
QWidget[surface="grey"] { background: @grey100; }
QWidget[surface="dark"] { background: @darkSurface; }
QWidget[surface="media"] { background: @mediaBackground; }
QWidget[surface="picture"] { background: @pictureGround; }
)css",
    // labels
    R"css(
QLabel { color: @textPrimary; background: transparent; }
QLabel[role="headline"] { font-size: 22px; font-weight: 500; }
QLabel[role="title"] { font-size: 18px; font-weight: 500; }
QLabel[role="heading"] { font-size: 16px; font-weight: 700; color: @primaryDark; }
QLabel[role="body"] { font-size: 14px; }
QLabel[role="bodyStrong"] { font-size: 14px; font-weight: 700; }
QLabel[role="secondary"] { font-size: 14px; color: @textSecondary; }
QLabel[role="caption"] { font-size: 12px; color: @textSecondary; }
QLabel[onColor="true"] { color: #FFFFFF; }
QLabel#titleBarTitle { color: #FFFFFF; font-size: 20px; font-weight: 500; }
QLabel#titleBarTitle[bold="true"] { font-weight: 700; }
QLabel#messageBarText { color: #FFFFFF; font-size: 14px; }
QLabel#messageBarText[light="true"] { color: @textPrimary; }
QLabel[italic="true"] { font-style: italic; }
QLabel#dialogTitle { color: #FFFFFF; font-size: 18px; font-weight: 500; }
QLabel#textFieldError { color: @error; font-size: 12px; }
QLabel#textFieldError[onColor="true"] { color: #FFFFFF; }
)css",
    // push buttons
    R"css(
QPushButton {
    min-height: 40px; padding: 0 20px; border-radius: 8px; border: 2px solid transparent; outline: none;
    font-size: 14px; font-weight: 500;
    background: @primary; color: #FFFFFF;
}
QPushButton:hover { background: #4A5CC0; }
QPushButton:pressed { background: @primaryDark; }
QPushButton:focus { border: 2px solid @primaryDark; }
QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }
QPushButton[kind="tonal"] { background: @primaryTint; color: @primaryDark; }
QPushButton[kind="tonal"]:hover { background: #DCDFF2; }
QPushButton[kind="tonal"]:pressed { background: @indigo100; }
QPushButton[kind="outlined"] { background: transparent; color: @primary; border: 1px solid @primary; margin: 1px; }
QPushButton[kind="outlined"]:hover { background: @primaryTint; }
QPushButton[kind="outlined"]:focus { border: 2px solid @primary; margin: 0; }
QPushButton[kind="text"] { background: transparent; color: @primary; padding: 0 12px; }
QPushButton[kind="text"]:hover { background: @primaryTint; }
QPushButton[kind="text"]:pressed { background: @indigo100; }
QPushButton[kind="text"]:focus { border: 2px solid @primary; }
QPushButton[kind="text"]:disabled, QPushButton[kind="outlined"]:disabled { background: transparent; color: #9E9E9E; }
QPushButton[kind="danger"] { background: @error; color: #FFFFFF; }
QPushButton[kind="danger"]:hover { background: #C62828; }
QPushButton[kind="danger"]:pressed { background: #B71C1C; }
QPushButton[kind="onPrimary"] { background: transparent; color: #FFFFFF; padding: 0 12px; }
QPushButton[kind="onPrimary"]:hover { background: rgba(255, 255, 255, 0.18); }
QPushButton[kind="onPrimary"]:pressed { background: rgba(255, 255, 255, 0.28); }
QPushButton[kind="onPrimary"]:focus { border: 2px solid #FFFFFF; }
QPushButton[kind="drawerItem"] {
    background: transparent; color: @textPrimary; text-align: left; padding: 0 16px;
    min-height: 48px; border-radius: 24px; font-size: 14px; font-weight: 500;
}
QPushButton[kind="drawerItem"]:hover { background: @primaryTint; }
QPushButton[kind="drawerItem"]:pressed { background: @indigo100; }
QPushButton[kind="drawerItem"]:focus { border: 2px solid @primary; }
)css",
    // icon buttons
    R"css(
IconButton { border: 2px solid transparent; border-radius: 20px; background: transparent; outline: none; }
IconButton:hover { background: rgba(0, 0, 0, 0.08); }
IconButton:pressed { background: rgba(0, 0, 0, 0.14); }
IconButton:focus { background: rgba(63, 81, 181, 0.12); border: 2px solid @primaryDark; }
IconButton[onColor="true"]:hover { background: rgba(255, 255, 255, 0.18); }
IconButton[onColor="true"]:pressed { background: rgba(255, 255, 255, 0.28); }
IconButton[onColor="true"]:focus { background: rgba(255, 255, 255, 0.14); border: 2px solid #FFFFFF; }
IconButton:disabled { background: transparent; }
IconButton[filled="true"], IconButton[filled="true"]:hover, IconButton[filled="true"]:pressed,
IconButton[filled="true"]:focus { background: @primary; border-radius: 20px; }
IconButton[filled="true"]:focus { border: 2px solid @primaryDark; }
IconButton[filled="true"]:disabled { background: @primaryLight; }
)css",
    // text fields
    R"css(
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox {
    background: #FFFFFF; color: @textPrimary; border: 1px solid #9E9E9E; border-radius: 8px;
    padding: 8px 12px; font-size: 14px;
    selection-background-color: @indigo100; selection-color: @textPrimary;
    lineedit-password-character: 8226; /* "•" for a hidden password, whatever the platform's style uses */
}
QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QComboBox:hover { border-color: @textPrimary; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid @primary; padding: 7px 11px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: @textSecondary; border-color: @divider; }
QLineEdit[error="true"] { border: 2px solid @error; padding: 7px 11px; }
QTextBrowser[frameless="true"], QTextBrowser[frameless="true"]:focus, QTextBrowser[frameless="true"]:hover {
    background: transparent; border: none; padding: 0;
}
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { border: none; background: #FFFFFF; selection-background-color: @primaryTint; selection-color: @textPrimary; outline: none; }
)css",
    // search fields
    R"css(
SearchField { border-radius: 24px; padding: 0 8px; min-height: 46px; }
SearchField:focus { padding: 0 7px; }
SearchField[labelled="true"] { min-height: 54px; }
SearchField[searchStyle="compact"] {
    background: rgba(255, 255, 255, 0.92); border: none; border-radius: 18px; min-height: 36px; max-height: 36px;
    padding: 0 4px;
}
SearchField[searchStyle="compact"]:focus { background: #FFFFFF; border: none; padding: 0 4px; }
)css",
    // check boxes
    R"css(
QCheckBox, QRadioButton { spacing: 10px; color: @textPrimary; font-size: 14px; }
QCheckBox { border: 2px solid transparent; border-radius: 6px; padding: 2px; }
QCheckBox:focus { border-color: @primaryDark; }
QCheckBox[onColor="true"]:focus { border-color: #FFFFFF; }
)css",
    // scrolling
    R"css(
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }
QWidget#scrollPageContent { background: transparent; }
QScrollBar:vertical { width: 10px; background: transparent; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.25); border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: rgba(0, 0, 0, 0.4); }
QScrollBar:horizontal { height: 10px; background: transparent; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 0.25); border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)css",
    // item views
    R"css(
QListView, QTreeView, QTableView { background: #FFFFFF; border: none; outline: none; }
QListView::item { padding: 8px; border-radius: 8px; }
QListView::item:hover { background: @primaryTint; }
QListView::item:selected { background: @indigo100; color: @textPrimary; }
)css",
    // progress bars
    R"css(
QProgressBar { background: @primaryTint; border: none; border-radius: 4px; max-height: 8px; text-align: center; color: transparent; }
QProgressBar::chunk { background: @primary; border-radius: 4px; }
)css",
    // tooltips and menus
    R"css(
QToolTip { background: @messageBar; color: #FFFFFF; border: none; padding: 4px 8px; border-radius: 4px; }
QMenu { background: #FFFFFF; border: 1px solid @divider; border-radius: 8px; padding: 6px 0; }
QMenu::item { padding: 8px 24px; color: @textPrimary; }
QMenu::item:selected { background: @primaryTint; }
)css",
    // overlay panels
    R"css(
#dialogPanel { background: #FFFFFF; border-radius: 16px; }
#dialogTitleBand { background: @primary; border-top-left-radius: 16px; border-top-right-radius: 16px; }
#sheetPanel { background: #FFFFFF; border-top-left-radius: 16px; border-top-right-radius: 16px; }
#drawerPanel { background: #FFFFFF; border-top-right-radius: 16px; border-bottom-right-radius: 16px; }
)css",
};

} // namespace

// Order in the joined text settles ties: later blocks and later rules win over earlier ones of
// equal specificity. Several rules keep a widget's size when focus thickens its border. An
// outlined button goes from a 1px border plus 1px margin to a 2px border with no margin, 2 px
// either way. A line edit goes from a 1px border with 8px 12px padding to 2px with 7px 11px, so
// its text stays put. A focused SearchField drops its side padding from 8px to 7px for the same
// reason.
QString Theme::styleSheet() {
    QString sheet;
    // fromUtf8 keeps any non-ASCII text in the blocks intact. Each block begins and ends with a
    // newline, so joining never runs two rules into one line.
    for (const char* block : styleBlocks)
        sheet += QString::fromUtf8(block);
    // Filling after the join runs the ordered table once over all blocks instead of once per
    // block.
    return fillTokens(sheet);
}
