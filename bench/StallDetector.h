#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// The longest gap between the ticks of a 1 ms timer on the UI thread while it
// runs: how long the window could not answer or draw.
class StallDetector {
public:
    StallDetector() {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, &m_probe, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worstMs = std::max(m_worstMs, double(now - m_last) / 1e6);
            m_last = now;
        });
    }

    void start() {
        m_worstMs = 0;
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_probe.start();
    }

    // The longest stall since start(), in milliseconds.
    double stop() {
        m_probe.stop();
        return m_worstMs;
    }

private:
    QTimer m_probe;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_worstMs = 0;
};
