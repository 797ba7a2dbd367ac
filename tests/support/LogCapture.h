#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log message while it lives (and still passes them on), so a
// test can check what was written and, as important, what was not.
class LogCapture final {
    Q_DISABLE_COPY_MOVE(LogCapture)
public:
    LogCapture();
    ~LogCapture();

    QStringList messages() const;
    bool contains(const QString& fragment) const;
    // Messages that start with `prefix`.
    QStringList startingWith(const QString& prefix) const;
    void clear();

private:
    QtMessageHandler m_previous;
};
