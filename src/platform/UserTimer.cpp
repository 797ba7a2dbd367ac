/*
 * Runs systemctl --user asynchronously for one unit and turns its answer into stateKnown signals.
 * switchTo() runs enable or disable with --now, and once that process finishes it calls query()
 * whatever the outcome, so the reported state is read back, not assumed. query() maps the
 * is-enabled output to a State.
 */
#include "platform/UserTimer.h"

#include "platform/Log.h"

#include <QProcess>
#include <QStandardPaths>

UserTimer::UserTimer(QString unit, QObject* parent)
    : QObject(parent)
    , m_unit(std::move(unit)) {}

void UserTimer::query() {
    run({QStringLiteral("--user"), QStringLiteral("is-enabled"), m_unit}, false);
}

void UserTimer::switchTo(bool on) {
    run({QStringLiteral("--user"), on ? QStringLiteral("enable") : QStringLiteral("disable"), QStringLiteral("--now"),
         m_unit},
        true);
}

void UserTimer::run(const QStringList& arguments, bool thenQuery) {
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    // Emitted before run() returns, unlike the other answers, which come later from the event
    // loop.
    if (systemctl.isEmpty()) {
        Q_EMIT stateKnown(State::Unavailable);
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The process is a child of this object, and each path that ends it schedules its deletion.
    connect(process, &QProcess::finished, this, [this, process, thenQuery](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (thenQuery) {
            if (status != QProcess::NormalExit || exitCode != 0)
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral("Could not switch %1: %2")
                           .arg(m_unit, QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
            query();
            return;
        }
        // is-enabled prints the state and exits non-zero for anything but enabled; without a manager
        // or without the unit it prints nothing on stdout.
        const QByteArray answer = process->readAllStandardOutput().trimmed();
        if (answer == "enabled")
            Q_EMIT stateKnown(State::On);
        else if (answer == "disabled")
            Q_EMIT stateKnown(State::Off);
        else
            Q_EMIT stateKnown(State::Unavailable);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only FailedToStart is handled here, because Qt emits finished for a started process that
        // later crashes or is killed, and the handler above answers that case.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        Q_EMIT stateKnown(State::Unavailable);
    });
    process->start(systemctl, arguments);
}
