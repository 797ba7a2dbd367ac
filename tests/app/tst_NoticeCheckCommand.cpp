/*
 * Runs the real program binary with --check-notices as a child process, in the way a timer runs
 * it. Display variables are removed, and D-Bus, settings and XDG folders point at the test's
 * private bus and temporary directories. A RecordingNotificationServer registered on that bus
 * records each notification, and UniversityNoticeSite serves notice lists from loopback. The tests
 * cover a first silent check, a check with --if-due that sends no request, an explicit check that
 * announces and waits for its notification to close, and an unreachable site that still exits 0.
 */
#include "support/NotificationServer.h"
#include "support/UniversityNoticeSite.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// `tavrin --check-notices` as the timer runs it: the real program, no display, no running instance, a
// notification server of the test's own on a private bus, the university's site on loopback.
class TestNoticeCheckCommand final : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 unless the program finished and reported an exit code.
        int exitCode = -1;
        QString output;
    };

    // Display variables are removed so the program has no screen, as when a timer runs it. An
    // empty settings argument means the settings.ini written in initTestCase. The data, config and
    // runtime folders are kept inside the test's temporary directories.
    void startCheck(QProcess& program, const QStringList& extra = {}, const QString& settings = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("TAVRIN_SETTINGS"),
                           settings.isEmpty() ? m_home.filePath(QStringLiteral("settings.ini")) : settings);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAVRIN_BINARY), QStringList{QStringLiteral("--check-notices")} + extra);
    }

    // Runs a check and lets the test's own event loop answer the program's notifications meanwhile.
    Run check(const QStringList& extra = {}) {
        QProcess program;
        startCheck(program, extra);
        QSignalSpy finished(&program, &QProcess::finished);
        // qFatal stops the whole run, because a hung child would otherwise leave the test waiting
        // with no result.
        if (!finished.wait(30000))
            qFatal("the check did not end");
        // Standard output and then standard error are joined, so an empty string means the program
        // printed nothing on either.
        return {program.exitCode(),
                QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() {
        // The server gets its own named connection on the private bus. The child's notification
        // calls are answered by the test's event loop while it waits.
        QVERIFY2(m_bus.start(), "needs dbus-daemon");
        m_serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("notification-server")));
        QVERIFY(m_serverBus->registerObject(kNotificationPath, &m_server, QDBusConnection::ExportAllSlots));
        QVERIFY(m_serverBus->registerService(kNotificationService));

        QFile settings(m_home.filePath(QStringLiteral("settings.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // This file points the program's website setting at the loopback notice site.
        settings.write("[university]\nwebsite=" + m_site.website().toUtf8() + "\n");
    }

    void cleanupTestCase() {
        m_serverBus.reset();
        // The connection object is released first, then the named connection is closed by the name
        // given in connectToBus.
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    // The first check records silently; a scheduled check within the hour asks nothing; an explicit one
    // announces the new entry and ends once its notification left the screen.
    void checksAnnouncesAndEnds() {
        // The first check only records what it has seen. It writes seen-notices.json under the
        // data folder and sends no notification.
        m_site.setAll({QStringLiteral("Sample notice: old news")});

        const Run first = check();
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.output.isEmpty(), qPrintable(first.output));
        QVERIFY(m_server.calls.isEmpty());
        QVERIFY(QFile::exists(m_home.filePath(QStringLiteral("data/Tavrin/Tavrin/seen-notices.json"))));

        m_site.set(NoticeList::DateSheets,
                   {QStringLiteral("Sample notice: old news"), QStringLiteral("June 2027 term-end date sheet")});
        // Requests are cleared so that the count covers the --if-due run alone. Zero requests show
        // that a check within the hour did not contact the site.
        m_site.server().clearRequests();
        const Run scheduled = check({QStringLiteral("--if-due")});
        QCOMPARE(scheduled.exitCode, 0);
        QCOMPARE(m_site.server().requestCount(), 0);
        QVERIFY(m_server.calls.isEmpty());

        // The explicit check is started without waiting, so QTRY can run the event loop while the
        // server receives the notification.
        QProcess program;
        startCheck(program);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.calls.size(), 1, 30000);
        const RecordingNotificationServer::Call& call = m_server.calls.first();
        QCOMPARE(call.summary, QStringLiteral("New date sheet"));
        QCOMPARE(call.body, QStringLiteral("June 2027 term-end date sheet"));
        QVERIFY2(call.actions.contains(QStringLiteral("Open")), qPrintable(call.actions.join(',')));
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 1);

        QSignalSpy finished(&program, &QProcess::finished);
        // Closing the notification by its answered id should let the program finish with exit code
        // 0.
        QVERIFY(RecordingNotificationServer::close(*m_serverBus, call.answeredId));
        QVERIFY2(finished.wait(30000), "the check waits on after its notification closed");
        QCOMPARE(program.exitCode(), 0);
        // readAll reads only the current channel, which is standard output unless it was changed.
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(output.isEmpty(), qPrintable(output));
    }

    // A site that does not answer is a check that ran: exit 0, a line on stderr, nothing announced.
    void unreachableSiteStillExitsZero() {
        // A separate settings file points the website at port 9 on loopback.
        QTemporaryDir elsewhere;
        QFile settings(elsewhere.filePath(QStringLiteral("settings.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[university]\nwebsite=http://127.0.0.1:9\n");
        settings.close();
        // Recorded calls build up across tests, so the count is taken before the run and compared
        // after it.
        const int before = int(m_server.calls.size());
        QProcess program;
        startCheck(program, {}, settings.fileName());
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardError().contains("Could not check"));
        QCOMPARE(int(m_server.calls.size()), before);
    }

private:
    // A dbus-daemon of the test's own; the program reaches it through DBUS_SESSION_BUS_ADDRESS.
    PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_serverBus;
    RecordingNotificationServer m_server;
    UniversityNoticeSite m_site;
    // Holds settings.ini and the data and config folders that every check uses.
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestNoticeCheckCommand)
#include "tst_NoticeCheckCommand.moc"
