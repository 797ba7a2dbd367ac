#include "app/AppRestarter.h"

#include <QTimer>

AppRestarter& AppRestarter::instance() {
    static AppRestarter restarter;
    return restarter;
}

void AppRestarter::restart() {
    // Several calls in one turn make one new generation; the caller's own
    // screen survives until the next turn so its call can return normally.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        ++m_generation;
        Q_EMIT generationRequested(m_generation);
    });
}
