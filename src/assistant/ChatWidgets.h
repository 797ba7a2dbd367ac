#pragma once

#include "assistant/ChatRecord.h"

#include <QFrame>
#include <QTextBrowser>
#include <QWidget>

class Label;
class QHBoxLayout;
class QVariantAnimation;

// An endless loading animation: three dots moving along a triangle
// (`Triangle`), or a row of dots rising and falling in a wave (`Wave`).
class DotsAnimation final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotsAnimation)
public:
    enum class Kind { Triangle, Wave };
    DotsAnimation(Kind kind, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Kind m_kind;
    QColor m_color;
    QVariantAnimation* m_animation;
    qreal m_phase = 0;
};

// Read-only, selectable Markdown text that is exactly as tall as its content. The text comes from
// the model: raw HTML in it stays text, and no resource it names (a picture, a local file) is loaded.
class MarkdownView final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownView)
public:
    explicit MarkdownView(QWidget* parent = nullptr);
    void setMarkdownText(const QString& markdown);
    QString markdownText() const { return m_markdown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void fitHeight();
    QString m_markdown;
};

// One message: the bubble on the sender's side, and under it the time and the copy icon.
class MessageBubble final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBubble)
public:
    explicit MessageBubble(const ChatMessage& message, QWidget* parent = nullptr);
    const ChatMessage& message() const { return m_message; }
    // Only the text changed (typing).
    void setText(const QString& text);
    QString shownText() const;

Q_SIGNALS:
    void copyRequested(const QString& text);
    // A source chip or a citation [n] of an answer from study units.
    void sourceRequested(const StudySource& source);

private:
    QWidget* buildBubble();
    void showAnswerText(const QString& text);
    void openSource(int index);
    QHBoxLayout* buildFooter();
    void nameForReaders();
    // `widget` on the sender's side of a row: the right for the student, the left otherwise.
    QHBoxLayout* onSendersSide(QWidget* widget, int stretch) const;

    ChatMessage m_message;
    QFrame* m_bubble = nullptr;
    Label* m_plain = nullptr;
    MarkdownView* m_markdown = nullptr;
    QWidget* m_copy = nullptr;
};
