#pragma once

#include <QList>
#include <QPointer>
#include <functional>

#include "platform/ui/Overlay.h"

class Button;
class Label;
class QVBoxLayout;
class QHBoxLayout;

// A modal dialog drawn over the Navigator (never a nested event loop): rounded
// panel, title band, text or custom content, buttons right-aligned.
// Escape/back/outside click dismiss it (and run the Reject button's callback)
// unless setDismissible(false).
//
//   auto* dialog = new Dialog(this, QStringLiteral("Options"));
//   dialog->setText(QStringLiteral("..."));
//   dialog->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject);
//   dialog->addButton(QStringLiteral("Delete"), Dialog::Role::Accept, [this] { remove(); });
//   dialog->open();
class Dialog final : public Overlay {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dialog)
public:
    enum class Role {
        Accept,      // main action, filled indigo
        Reject,      // "no"/"cancel": also what dismissal runs
        Destructive, // red
        Neutral      // text button
    };

    Dialog(QWidget* anyWidgetInWindow, const QString& title = {});

    void setTitle(const QString& title);
    // Body text (plain, wraps, selectable).
    void setText(const QString& text);
    // Custom body (replaces the text). Ownership passes to the dialog.
    void setContent(QWidget* content);
    // Adds a button at the end of the row; `onClick` runs after the dialog started
    // closing (when `closes`) so it may open another dialog.
    Button* addButton(const QString& text, Role role, const std::function<void()>& onClick = {}, bool closes = true);
    // Widest the panel grows (default 560; it always fits the window with 24 px margins).
    void setMaximumPanelWidth(int width);

    QString title() const;
    QString text() const;
    QList<Button*> buttons() const;

    // Shows a dialog with one "OK" button. Returns it open.
    static Dialog* information(QWidget* anyWidgetInWindow, const QString& title, const QString& text,
                               const QString& buttonText = QStringLiteral("OK"));
    // Shows a yes/no question; Escape and back answer `noText`.
    static Dialog* question(QWidget* anyWidgetInWindow, const QString& title, const QString& text,
                            const QString& yesText, const QString& noText, const std::function<void()>& onYes,
                            const std::function<void()>& onNo = {});

protected:
    void layoutPanel() override;
    QRect panelRect() const override;
    void setProgress(qreal progress) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runReject();

    QWidget* m_panel;
    QWidget* m_titleBand;
    Label* m_title;
    QVBoxLayout* m_body;
    Label* m_text;
    QPointer<QWidget> m_content;
    QHBoxLayout* m_buttonRow;
    QList<Button*> m_buttons;
    std::function<void()> m_onReject;
    int m_maxWidth = 560;
};
