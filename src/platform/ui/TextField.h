#pragma once

#include <QWidget>

class IconButton;
class Label;
class QLineEdit;

// A labelled single-line input for forms: caption label above a rounded,
// outlined line edit, and an error line under it (red) when setError is given.
//
//   auto* email = new TextField(QStringLiteral("Email"), QStringLiteral("emailField"), this);
//   email->edit()->setPlaceholderText(...);
class TextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextField)
public:
    // `objectName` goes on the line edit (the control tests and screen readers use);
    // its accessible name is the label.
    TextField(const QString& label, const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    // Empty = no error. Also marks the outline red.
    void setError(const QString& error);
    QString error() const;
    // Password entry with a show/hide toggle inside the field: a button after the text that Tab
    // reaches, read as the check box "Show password", checked while the password shows.
    void setPasswordMode(bool password);
    // The show/hide toggle of password mode, or null.
    IconButton* revealButton() const { return m_reveal; }
    // A Material icon inside the field, before the text.
    void setLeadingIcon(const QString& iconName);
    // For a field on a dark or coloured background: the error line is white.
    void setOnColor(bool onColor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPassword(bool shown);
    void placeRevealButton();

    Label* m_label;
    QLineEdit* m_edit;
    Label* m_error;
    IconButton* m_reveal = nullptr;
};
