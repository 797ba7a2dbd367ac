#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

// The longest gap between the ticks of a 1 ms timer on the UI thread while it
// runs: how long the window could not answer or draw. On a shared machine a gap
// also holds the time the thread waited for a core, so the detector also keeps
// the most CPU time the UI thread itself spent within one gap: the part of a
// stall that is the program's own work, whatever the machine's load.
class StallDetector {
public:
    StallDetector() {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, &m_probe, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 busy = threadCpuNs();
            m_worstMs = std::max(m_worstMs, double(now - m_last) / 1e6);
            m_worstBusyMs = std::max(m_worstBusyMs, double(busy - m_lastBusy) / 1e6);
            m_last = now;
            m_lastBusy = busy;
        });
    }

    void start() {
        m_worstMs = 0;
        m_worstBusyMs = 0;
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastBusy = threadCpuNs();
        m_probe.start();
    }

    // The longest stall since start(), in milliseconds.
    double stop() {
        m_probe.stop();
        return m_worstMs;
    }

    // The most CPU time the UI thread spent within one gap, in milliseconds.
    double worstBusyMs() const { return m_worstBusyMs; }

private:
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer m_probe;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastBusy = 0;
    double m_worstMs = 0;
    double m_worstBusyMs = 0;
};
