#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/ui/Navigator.h"

class Screen;
class QApplication;
class QVBoxLayout;

// The application root: the one window, holding the navigation stack of the
// current generation. A restart discards the whole generation (screens,
// dialogs, sheets, message bars) and builds a new one from the first screen.
class TavrinApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TavrinApp)
public:
    using ScreenFactory = std::function<Screen*()>;

    // Application-wide settings: title, theme, locale. The window icon follows the first frame.
    static void configure(QApplication& app);

    // `firstScreen` builds the bottom screen of every generation.
    explicit TavrinApp(ScreenFactory firstScreen, QWidget* parent = nullptr);

    Navigator* navigator() const { return m_navigator; }

Q_SIGNALS:
    // After a generation's first screen was pushed; tests wait on it.
    void generationStarted(int generation);
    // Once, when the window first painted (start-up measurement).
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Fits the window to the screen it opens on (at 2x a 1080-line screen has 540 lines).
    void showEvent(QShowEvent* event) override;

private:
    void startGeneration(int generation);
    // Resources the first frame does not show, loaded as soon as it is out.
    void loadWhatTheFirstFrameLeftOut();

    ScreenFactory m_firstScreen;
    QVBoxLayout* m_layout;
    QPointer<Navigator> m_navigator;
    bool m_painted = false;
    bool m_fitted = false;
};
