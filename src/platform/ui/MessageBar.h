#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "platform/ui/Tokens.h"

class QLabel;
class QTimer;
class QVariantAnimation;
class IconLabel;

struct MessageBarOptions {
    int durationMs = 4000;
    QString icon;       // Material ligature name; empty = none
    QColor background;  // invalid = the theme's dark grey
    bool light = false; // a white box with dark text, for dark screens (background ignored)
};

// The transient message at the foot of the window: dark rounded box, white text,
// optional icon and colour. Slides in, stays durationMs, slides out and deletes
// itself. Sits above a visible BottomNavigationBar. A new message replaces the
// one showing. Child of the Navigator, so a restart removes it.
//
//   MessageBar::show(this, QStringLiteral("Copied to clipboard"));
//   MessageBar::show(this, text, {.durationMs = 5000});
class MessageBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBar)
public:
    static MessageBar* show(QWidget* anyWidgetInWindow, const QString& text, const MessageBarOptions& options = {});

    // The message bar currently shown in the window of `anyWidgetInWindow`, or null.
    static MessageBar* current(QWidget* anyWidgetInWindow);

    QString text() const;
    // Slides out now and deletes itself.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessageBar(QWidget* host, const QString& text, const MessageBarOptions& options);
    void reposition();

    QWidget* m_host;
    QLabel* m_label;
    IconLabel* m_icon = nullptr;
    QColor m_background;
    QTimer* m_timer;
    QVariantAnimation* m_animation;
    qreal m_progress = 0;
    bool m_leaving = false;
};
