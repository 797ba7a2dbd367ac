#pragma once

#include <QObject>
#include <QPointer>

// The restart wrapper: one instance for the process. `restart` returns at once;
// on the next turn of the event loop the current generation (every screen,
// dialog and sheet) is discarded and a fresh one begins at the first screen.
class AppRestarter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRestarter)
public:
    static AppRestarter& instance();

    void restart();
    int generation() const { return m_generation; }

Q_SIGNALS:
    // Emitted on the next event-loop turn after `restart`; the window builds the new generation.
    void generationRequested(int generation);

private:
    AppRestarter() = default;
    int m_generation = 0;
    bool m_pending = false;
};
