#pragma once

// The relay in the Functions emulator, beside the Auth and Firestore emulators, with the Gemini and Telegram
// stand-ins behind it (tests/relay/relay-emulators, started by the CTest fixture of tests/relay/relay.cmake,
// which names its folder in TAVRIN_RELAY_STATE). Header-only: each test is its own executable.

#include "platform/Settings.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <optional>

class RelayEmulator {
public:
    // Reads the emulators' ports; nullopt when the fixture did not start them.
    static std::optional<RelayEmulator> find() {
        RelayEmulator relay;
        relay.m_state = qEnvironmentVariable("TAVRIN_RELAY_STATE");
        const auto port = [&relay](const char* name) { return QString::fromLatin1(relay.read(name)).trimmed(); };
        relay.m_auth = port("auth.port");
        relay.m_functions = port("functions.port");
        relay.m_upstream = port("upstream.listen");
        if (relay.m_state.isEmpty() || relay.m_auth.isEmpty() || relay.m_functions.isEmpty() ||
            relay.m_upstream.isEmpty())
            return std::nullopt;
        for (const QByteArray& line : relay.read("functions.secret").split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                relay.m_secrets.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
        }
        return relay;
    }

    // Points the app's Firebase project, its sign-in and both relay addresses at the emulators.
    void pointTheAppAtIt() const {
        const QString auth = QStringLiteral("http://127.0.0.1:") + m_auth;
        const QString functions = QStringLiteral("http://127.0.0.1:%1/demo-tavrin/us-central1/").arg(m_functions);
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("demo-api-key"));
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QStringLiteral("demo-tavrin"));
        Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), QStringLiteral("demo-tavrin.appspot.com"));
        Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"),
                                auth + QStringLiteral("/identitytoolkit.googleapis.com/v1"));
        Settings::setForTesting(QStringLiteral("firebase.token_endpoint"),
                                auth + QStringLiteral("/securetoken.googleapis.com/v1"));
        Settings::setForTesting(QStringLiteral("services.gemini_relay"), functions + QStringLiteral("gemini"));
        Settings::setForTesting(QStringLiteral("services.telegram_relay"), functions + QStringLiteral("telegram"));
    }

    // The made-up secrets the relay runs with: GEMINI_API_KEY, TELEGRAM_BOT_TOKEN, TELEGRAM_CHAT_ID.
    QString secret(const QByteArray& name) const { return m_secrets.value(name); }
    QString authBase() const { return QStringLiteral("http://127.0.0.1:") + m_auth; }

    struct Received {
        QString path;
        QJsonObject headers; // names lower-cased
        QByteArray body;
    };
    // What the stand-ins received whose path or body holds `mark`.
    QList<Received> receivedWith(const QByteArray& mark) const {
        QNetworkAccessManager manager;
        QNetworkReply* reply =
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/requests").arg(m_upstream))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        QList<Received> found;
        for (const QJsonValue& value : QJsonDocument::fromJson(reply->readAll()).array()) {
            const QJsonObject request = value.toObject();
            Received received{request.value(QStringLiteral("path")).toString(),
                              request.value(QStringLiteral("headers")).toObject(),
                              QByteArray::fromBase64(request.value(QStringLiteral("body")).toString().toLatin1())};
            if (received.path.contains(QString::fromUtf8(mark)) || received.body.contains(mark))
                found.append(received);
        }
        reply->deleteLater();
        return found;
    }

private:
    QByteArray read(const char* name) const {
        QFile file(m_state + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_state;
    QString m_auth;
    QString m_functions;
    QString m_upstream;
    QHash<QByteArray, QString> m_secrets;
};
