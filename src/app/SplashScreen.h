#pragma once

#include "platform/ui/Screen.h"

#include <QPixmap>
#include <QString>

class QVariantAnimation;

// The first screen of every generation: loads the key file, shows the icon and
// two status texts, then hands over to the introduction pages (first run) or
// the home screen.
class SplashScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashScreen)
public:
    struct Timing {
        int stepMs = 1000; // each of the two status waits
        int iconMs = 2000; // the icon's growth
        int fadeMs = 300;  // status text fade in / out
    };

    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    QString statusText() const { return m_statusText; }
    // 0..1, how far the icon has grown.
    qreal iconScale() const { return m_iconScale; }

    // Tests shorten the waits; a default Timing restores the real ones.
    static void setTimingForTesting(const Timing& timing);

Q_SIGNALS:
    void statusTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void navigateToNextScreen();
    void setStatusText(const QString& text);
    void openNextScreen();

    bool m_started = false;
    QString m_statusText;
    QString m_shownText; // stays while the fade-out runs
    qreal m_textOpacity = 0;
    qreal m_iconScale = 0;
    QPixmap m_icon;
    QVariantAnimation* m_iconAnimation;
    QVariantAnimation* m_fade;
};
