#pragma once

#include <QWidget>

#include <optional>

class Button;
class IconButton;
class QLabel;
class QPlainTextEdit;

// The foot of the chat: the picked picture's preview (when there is one) above a row of the
// attach-picture button, the message field that grows with its text, and the send button,
// enabled while the field holds more than white space or a picture is picked.
class ChatInputBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatInputBar)
public:
    explicit ChatInputBar(QWidget* parent = nullptr);

    // The picture waiting to go with the next message, or none.
    void setPicture(const std::optional<QString>& path);
    // The "Use my study units" switch: shown or not, and on or off.
    void setStudyUnitsAvailable(bool available);
    void setUsesStudyUnits(bool on);
    bool usesStudyUnits() const;
    void clear();
    // Gives a question back to the field (its send failed), unless something new was typed meanwhile.
    void restoreText(const QString& text);

Q_SIGNALS:
    void attachRequested();
    void pictureRemoved();
    // The field's text, trimmed; the field is already empty again.
    void sendRequested(const QString& text);
    // The student turned the study-unit switch on or off.
    void studyUnitsToggled(bool on);

private:
    QWidget* buildPreview();
    void showPicture(const QString& path);
    void redrawSendButton();
    Button* buildStudyUnitsSwitch();

    QLabel* m_previewImage;
    QWidget* m_preview;
    QString m_previewPath;
    bool m_hasPicture = false;
    bool m_isInputEmpty = true;
    IconButton* m_attach;
    Button* m_studyUnits;
    QPlainTextEdit* m_input;
    IconButton* m_sendButton;
};
