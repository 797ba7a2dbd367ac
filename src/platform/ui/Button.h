#pragma once

#include <QPushButton>

// A text button in one of the theme's variants; its text is shown literally
// ("&" escaped). Optional leading icon by Material ligature name.
class Button final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Button)
public:
    enum class Kind {
        Filled,    // indigo background, white text: the main action
        Tonal,     // tint background, indigo text
        Outlined,  // indigo outline
        Text,      // indigo text only: dialog buttons, secondary actions
        Danger,    // red filled
        OnPrimary, // white text only, on a title bar or another primary surface
    };

    // `objectName` is required so tests and screen readers find it; the accessible
    // name defaults to `text`.
    Button(const QString& text, Kind kind, const QString& objectName, QWidget* parent = nullptr);

    void setLabel(const QString& text); // escapes "&"; also updates the accessible name
    QString label() const { return m_label; }
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    void setIconName(const QString& iconName);

private:
    void refreshIcon();

    QString m_label;
    QString m_iconName;
    Kind m_kind;
};
