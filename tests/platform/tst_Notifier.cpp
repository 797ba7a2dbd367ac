/*
 * Tests DesktopNotifier against a recording notification server on a private D-Bus daemon. Each
 * test shows NotificationRequests through a client connection, then checks the Notify calls the
 * server recorded, and sends clicks and closes back as server signals. init exports a fresh server
 * object and service name before each test and cleanup removes them, so recorded calls never carry
 * over from one test to the next. The client connection is opened by name in clientBus and only
 * dropped in cleanupTestCase, so every test that uses it shares one connection.
 */
#include "platform/DesktopNotifier.h"
#include "support/LogCapture.h"
#include "support/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

class TestNotifier final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A bus of our own, so that tests running in parallel on the shared session
    // bus can neither see this server nor talk to it.
    void initTestCase() {
        // A failure here inside initTestCase stops the whole run, since no test can work without
        // the daemon.
        QVERIFY2(m_bus.start(), "needs dbus-daemon");
        // Kept so that both the server and the client connections can reach this daemon by
        // address.
        m_address = m_bus.address();
    }

    // The notifier-client connection outlives the notifiers, because Qt keeps a named connection
    // open until it is disconnected by that name.
    void cleanupTestCase() { QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client")); }

    void init() {
        // A connection of its own, apart from the client's, so Notify calls and the server's
        // signals pass through the daemon as they would with a real server.
        m_serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("notification-server")));
        QVERIFY(m_serverBus->isConnected());
        m_server = std::make_unique<RecordingNotificationServer>();
        // ExportAllSlots makes the server's public slots callable as D-Bus methods at the
        // notification path.
        QVERIFY(m_serverBus->registerObject(kNotificationPath, m_server.get(), QDBusConnection::ExportAllSlots));
        // The name is claimed last, after the object is exported, so a call to the service always
        // finds the object.
        QVERIFY(m_serverBus->registerService(kNotificationService));
    }

    // Order matters here: the name and object go first, and then the handle is dropped.
    // disconnectFromBus is needed as well, since resetting the pointer releases only one handle.
    // The server object is deleted only after nothing exports it.
    void cleanup() {
        m_serverBus->unregisterService(kNotificationService);
        m_serverBus->unregisterObject(kNotificationPath);
        m_serverBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
        m_server.reset();
    }

    // With the same id, the second show must pass the id the server answered for the first as
    // replacesId. Low urgency maps to byte 0 and an unset urgency to 1. progress 40 becomes the
    // "value" hint. With no category given, the channelId doubles as the category hint.
    void sameIdReplacesTheEarlierNotification() {
        DesktopNotifier notifier(clientBus());
        QSignalSpy spy(m_server.get(), &RecordingNotificationServer::notified);

        NotificationRequest progress;
        progress.id = 0;
        progress.channelId = QStringLiteral("download_channel");
        progress.channelName = QStringLiteral("File Download");
        progress.title = QStringLiteral("Downloading Unit 1.pdf");
        progress.body = QStringLiteral("Progress: 40%");
        progress.urgency = NotificationRequest::Urgency::Low;
        progress.progress = 40;
        progress.alertOnce = true;
        notifier.show(progress);
        // Runs the event loop until the server has recorded the call, or the default timeout
        // passes.
        QTRY_COMPARE(m_server->calls.size(), 1);

        NotificationRequest done;
        done.id = 0;
        done.channelId = QStringLiteral("download_channel");
        done.title = QStringLiteral("Download Completed");
        done.body = QStringLiteral("/docs/Unit 1.pdf-tavrin.pdf has been downloaded");
        done.category = QStringLiteral("transfer.complete");
        notifier.show(done);
        QTRY_COMPARE(m_server->calls.size(), 2);

        const auto& first = m_server->calls.at(0);
        QCOMPARE(first.appName, QStringLiteral("Tavrin"));
        QCOMPARE(first.appIcon, QStringLiteral("tavrin")); // the installed icon the desktop entry names
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.summary, QStringLiteral("Downloading Unit 1.pdf"));
        QCOMPARE(first.body, QStringLiteral("Progress: 40%"));
        // -1 leaves the display time to the server.
        QCOMPARE(first.expireTimeout, -1);
        // Actions go as flat key, label pairs, so one default action takes two entries.
        QCOMPARE(first.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        // The protocol wants urgency as a byte; servers drop other types.
        QCOMPARE(first.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(first.hints.value(QStringLiteral("urgency")).toInt(), 0);
        QCOMPARE(first.hints.value(QStringLiteral("value")).toInt(), 40);
        QCOMPARE(first.hints.value(QStringLiteral("x-tavrin-channel")).toString(), QStringLiteral("download_channel"));
        QCOMPARE(first.hints.value(QStringLiteral("category")).toString(), QStringLiteral("download_channel"));

        const auto& second = m_server->calls.at(1);
        QCOMPARE(second.replacesId, first.answeredId);
        QCOMPARE(second.summary, QStringLiteral("Download Completed"));
        QCOMPARE(second.hints.value(QStringLiteral("urgency")).toInt(), 1);
        QCOMPARE(second.hints.value(QStringLiteral("category")).toString(), QStringLiteral("transfer.complete"));
        QCOMPARE(second.hints.value(QStringLiteral("x-tavrin-channel")).toString(), QStringLiteral("download_channel"));
        // done sets no progress, so no "value" hint must be sent.
        QVERIFY(!second.hints.contains(QStringLiteral("value")));

        // Another id is a notification of its own.
        NotificationRequest other;
        other.id = 7;
        other.title = QStringLiteral("Other");
        notifier.show(other);
        QTRY_COMPARE(m_server->calls.size(), 3);
        // Id 7 has shown nothing yet, so it replaces nothing, even though id 0 is still on screen.
        QCOMPARE(m_server->calls.at(2).replacesId, 0u);
        QCOMPARE(m_server->calls.at(2).hints.value(QStringLiteral("urgency")).toInt(), 1);
    }

    // All five shows are queued before the event loop runs, so no Notify answer has arrived when
    // the later requests are made.
    void burstForOneIdNeverOpensASecondNotification() {
        // Progress arrives faster than the server answers: every follow-up must
        // still replace the first notification, not open new ones.
        DesktopNotifier notifier(clientBus());
        for (int percent = 1; percent <= 5; ++percent) {
            NotificationRequest request;
            request.title = QStringLiteral("Downloading a.pdf");
            request.body = QStringLiteral("Progress: %1%").arg(percent);
            request.progress = percent;
            notifier.show(request);
        }
        // The test waits for the last body instead of a call count, because the notifier may send
        // fewer than five calls, and the loop below checks however many arrived.
        QTRY_VERIFY(!m_server->calls.isEmpty() && m_server->calls.last().body == QStringLiteral("Progress: 5%"));
        QCOMPARE(m_server->calls.first().replacesId, 0u);
        for (qsizetype i = 1; i < m_server->calls.size(); ++i)
            QCOMPARE(m_server->calls.at(i).replacesId, m_server->calls.first().answeredId);
    }

    // Two shows for id 3 with different payloads. A click on the server's id must give only the
    // latest payload. A click on an id the notifier never got gives nothing.
    void clickCallsTheHandlerWithThePayload() {
        DesktopNotifier notifier(clientBus());
        QStringList clicked;
        notifier.setClickHandler([&clicked](const QString& payload) { clicked.append(payload); });

        NotificationRequest request;
        request.id = 3;
        request.title = QStringLiteral("Alert");
        request.payload = QStringLiteral("first");
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 1);
        request.payload = QStringLiteral("second");
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 2);
        // The id answered for the second call, which is the one the click must match.
        const uint serverId = m_server->calls.at(1).answeredId;

        // The bus keeps one sender's messages in order: the Notify answer reaches
        // the notifier before these signals do.
        const auto invoke = [this](uint id) {
            QVERIFY(RecordingNotificationServer::invokeAction(*m_serverBus, id, QStringLiteral("default")));
        };
        invoke(999); // someone else's notification, handled before the next one
        invoke(serverId);
        // Exactly one entry: "first" was replaced by "second", and id 999 added nothing.
        QTRY_COMPARE(clicked, QStringList{QStringLiteral("second")});
    }

    // A notification's own buttons come after the default action; what the user chooses, and the
    // notification leaving the screen, reach that notification's callbacks and no handler of another.
    void actionsOfItsOwn() {
        DesktopNotifier notifier(clientBus());
        QStringList clicked;
        notifier.setClickHandler([&clicked](const QString& payload) { clicked.append(payload); });
        QStringList chosen;
        int closed = 0;
        NotificationRequest request;
        request.id = 5;
        request.title = QStringLiteral("New date sheet");
        request.actions = {{QStringLiteral("open-entry"), QStringLiteral("Open")}};
        request.onAction = [&chosen](const QString& key) { chosen.append(key); };
        request.onClosed = [&closed] { ++closed; };
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 1);
        // The default action and its label come first, then each own action as key and label.
        QCOMPARE(m_server->calls.first().actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"),
                                                               QStringLiteral("open-entry"), QStringLiteral("Open")}));

        const uint id = m_server->calls.first().answeredId;
        // Both keys, "default" included, must reach onAction and not the click handler, because
        // this request has its own callback.
        QVERIFY(RecordingNotificationServer::invokeAction(*m_serverBus, id, QStringLiteral("open-entry")));
        QVERIFY(RecordingNotificationServer::invokeAction(*m_serverBus, id, QStringLiteral("default")));
        QVERIFY(RecordingNotificationServer::close(*m_serverBus, id));
        QVERIFY(RecordingNotificationServer::close(*m_serverBus, 999)); // someone else's
        // Waiting for the close is enough for the checks below, because the bus keeps this
        // sender's signals in order, so both actions arrived first.
        QTRY_COMPARE(closed, 1);
        QCOMPARE(chosen, (QStringList{QStringLiteral("open-entry"), QStringLiteral("default")}));
        QVERIFY(clicked.isEmpty());
    }

    void noServiceIsLoggedAndSwallowed() {
        // The object stays exported, but with no name nobody answers, so the Notify call fails
        // with a bus error.
        m_serverBus->unregisterService(kNotificationService);
        LogCapture log;
        DesktopNotifier notifier(clientBus());
        NotificationRequest request;
        request.title = QStringLiteral("Nobody listens");
        notifier.show(request);
        // The failure arrives as an error reply, so the log is polled instead of checked once.
        QTRY_VERIFY(log.contains(QStringLiteral("Notification failed: ")));
        // The notifier still works once a server turns up.
        QVERIFY(m_serverBus->registerService(kNotificationService));
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 1);
        // The failed call got no id, so the later show still replaces nothing.
        QCOMPARE(m_server->calls.first().replacesId, 0u);
    }

    // connectToBus on a socket path that does not exist gives a connection that is not connected,
    // and show must log without sending anything.
    void noBusIsLoggedAndSwallowed() {
        LogCapture log;
        const QString name = QStringLiteral("no-bus");
        {
            // The braces end the notifier's life before its named connection is removed below.
            DesktopNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
            NotificationRequest request;
            request.title = QStringLiteral("Lost");
            notifier.show(request);
        }
        QDBusConnection::disconnectFromBus(name);
        // Checked once, without polling: with no connection, the message is logged within show
        // itself.
        QVERIFY(log.contains(QStringLiteral("Notification not shown: no session bus")));
        QVERIFY(m_server->calls.isEmpty());
    }

private:
    // Each call with the same name returns the one connection already open.
    QDBusConnection clientBus() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("notifier-client"));
    }

    // Runs its own dbus-daemon for the whole test case.
    PrivateBus m_bus;
    QString m_address;
    // Held by pointer so that init and cleanup can open and close it for each test.
    std::unique_ptr<QDBusConnection> m_serverBus;
    // Records every Notify call together with the id it answered.
    std::unique_ptr<RecordingNotificationServer> m_server;
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_Notifier.moc"
