#include "platform/DesktopNotifier.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// A stand-in notification server that records each Notify call. Real servers
// answer a replacement with the id they were given and a new notification
// with a fresh id; so does this one, starting at 41 so that server ids never
// look like our own request ids.
class RecordingNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
        uint answeredId;
    };
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(appIcon);
        const uint id = replacesId != 0 ? replacesId : m_nextId++;
        calls.append({appName, replacesId, summary, body, actions, hints, expireTimeout, id});
        Q_EMIT notified();
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

Q_SIGNALS:
    void notified();

private:
    uint m_nextId = 41;
};

class TestNotifier final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A bus of our own, so that tests running in parallel on the shared session
    // bus can neither see this server nor talk to it.
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("needs dbus-daemon");
        m_daemon.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QVERIFY(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void init() {
        m_serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("notification-server")));
        QVERIFY(m_serverBus->isConnected());
        m_server = std::make_unique<RecordingNotificationServer>();
        QVERIFY(m_serverBus->registerObject(objectPath, m_server.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(m_serverBus->registerService(serviceName));
    }

    void cleanup() {
        m_serverBus->unregisterService(serviceName);
        m_serverBus->unregisterObject(objectPath);
        m_serverBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
        m_server.reset();
    }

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
        QTRY_COMPARE(m_server->calls.size(), 1);

        NotificationRequest done;
        done.id = 0;
        done.channelId = QStringLiteral("download_channel");
        done.title = QStringLiteral("Download Completed");
        done.body = QStringLiteral("/docs/Unit 1.pdf-tavrin.pdf has been downloaded");
        done.urgency = NotificationRequest::Urgency::Critical;
        notifier.show(done);
        QTRY_COMPARE(m_server->calls.size(), 2);

        const auto& first = m_server->calls.at(0);
        QCOMPARE(first.appName, QStringLiteral("Tavrin"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.summary, QStringLiteral("Downloading Unit 1.pdf"));
        QCOMPARE(first.body, QStringLiteral("Progress: 40%"));
        QCOMPARE(first.expireTimeout, -1);
        QCOMPARE(first.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        // The protocol wants urgency as a byte; servers drop other types.
        QCOMPARE(first.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(first.hints.value(QStringLiteral("urgency")).toInt(), 0);
        QCOMPARE(first.hints.value(QStringLiteral("value")).toInt(), 40);
        QCOMPARE(first.hints.value(QStringLiteral("x-tavrin-channel")).toString(), QStringLiteral("download_channel"));

        const auto& second = m_server->calls.at(1);
        QCOMPARE(second.replacesId, first.answeredId);
        QCOMPARE(second.summary, QStringLiteral("Download Completed"));
        QCOMPARE(second.hints.value(QStringLiteral("urgency")).toInt(), 2);
        QVERIFY(!second.hints.contains(QStringLiteral("value")));

        // Another id is a notification of its own.
        NotificationRequest other;
        other.id = 7;
        other.title = QStringLiteral("Other");
        notifier.show(other);
        QTRY_COMPARE(m_server->calls.size(), 3);
        QCOMPARE(m_server->calls.at(2).replacesId, 0u);
        QCOMPARE(m_server->calls.at(2).hints.value(QStringLiteral("urgency")).toInt(), 1);
    }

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
        QTRY_VERIFY(!m_server->calls.isEmpty() && m_server->calls.last().body == QStringLiteral("Progress: 5%"));
        QCOMPARE(m_server->calls.first().replacesId, 0u);
        for (qsizetype i = 1; i < m_server->calls.size(); ++i)
            QCOMPARE(m_server->calls.at(i).replacesId, m_server->calls.first().answeredId);
    }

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
        const uint serverId = m_server->calls.at(1).answeredId;

        // The bus keeps one sender's messages in order: the Notify answer reaches
        // the notifier before these signals do.
        const auto invoke = [this](uint id) {
            QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("default");
            QVERIFY(m_serverBus->send(signal));
        };
        invoke(999); // someone else's notification, handled before the next one
        invoke(serverId);
        QTRY_COMPARE(clicked, QStringList{QStringLiteral("second")});
    }

    // A button of a notification runs its own code, not the click handler; a button of the
    // notification it replaced is gone.
    void buttonRunsItsAction() {
        DesktopNotifier notifier(clientBus());
        QStringList clicked;
        notifier.setClickHandler([&clicked](const QString& payload) { clicked.append(payload); });
        QStringList pressed;

        NotificationRequest request;
        request.id = 0;
        request.title = QStringLiteral("Downloading a.pdf");
        request.actions = {
            {QStringLiteral("cancel"), QStringLiteral("Cancel"), [&] { pressed << QStringLiteral("a"); }}};
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 1);
        QCOMPARE(m_server->calls.at(0).actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"),
                                                             QStringLiteral("cancel"), QStringLiteral("Cancel")}));
        request.title = QStringLiteral("Download Completed");
        request.actions = {};
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 2);
        QCOMPARE(m_server->calls.at(1).actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));

        const auto invoke = [this](uint id, const QString& key) {
            QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
            signal << id << key;
            QVERIFY(m_serverBus->send(signal));
        };
        const uint serverId = m_server->calls.at(1).answeredId;
        invoke(serverId, QStringLiteral("cancel"));
        invoke(serverId, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 1);
        QVERIFY(pressed.isEmpty());

        request.title = QStringLiteral("Downloading b.pdf");
        request.actions = {
            {QStringLiteral("cancel"), QStringLiteral("Cancel"), [&] { pressed << QStringLiteral("b"); }}};
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 3);
        invoke(serverId, QStringLiteral("cancel"));
        QTRY_COMPARE(pressed, QStringList{QStringLiteral("b")});
        QCOMPARE(clicked.size(), 1);
    }

    void noServiceIsLoggedAndSwallowed() {
        m_serverBus->unregisterService(serviceName);
        LogCapture log;
        DesktopNotifier notifier(clientBus());
        NotificationRequest request;
        request.title = QStringLiteral("Nobody listens");
        notifier.show(request);
        QTRY_VERIFY(log.contains(QStringLiteral("Notification failed: ")));
        // The notifier still works once a server turns up.
        QVERIFY(m_serverBus->registerService(serviceName));
        notifier.show(request);
        QTRY_COMPARE(m_server->calls.size(), 1);
        QCOMPARE(m_server->calls.first().replacesId, 0u);
    }

    void noBusIsLoggedAndSwallowed() {
        LogCapture log;
        const QString name = QStringLiteral("no-bus");
        {
            DesktopNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
            NotificationRequest request;
            request.title = QStringLiteral("Lost");
            notifier.show(request);
        }
        QDBusConnection::disconnectFromBus(name);
        QVERIFY(log.contains(QStringLiteral("Notification not shown: no session bus")));
        QVERIFY(m_server->calls.isEmpty());
    }

private:
    QDBusConnection clientBus() const {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("notifier-client"));
    }

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_serverBus;
    std::unique_ptr<RecordingNotificationServer> m_server;
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_Notifier.moc"
