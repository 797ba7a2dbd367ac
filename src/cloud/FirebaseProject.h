#pragma once

#include "platform/HttpClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The Firebase project named in the settings and the way its services are
// addressed. Everything is read from the settings on every call, so tests can
// point the services at loopback servers.
class FirebaseProject final {
public:
    // True when the settings name a project (api key, project id, bucket).
    static bool isConfigured();
    static QString projectId();
    static QString storageBucket();

    // A service base from the settings ("firebase.auth_endpoint", ...), without the trailing slashes a user may add.
    static QByteArray endpoint(const QString& key);
    // The API key travels in a header rather than the query, so it never shows up in a logged address.
    static HttpHeaders apiKeyHeader();

    // Delivers an answer that needs no request (a failure known at once) on the
    // next turn, like every other answer, and only while `context` lives.
    static void answerSoon(QObject* context, std::function<void()> deliver);
};

// One path segment, percent-encoded ("/" included).
QByteArray encodePathSegment(const QString& text);
// An address that is already percent-encoded, taken as it stands.
QUrl encodedUrl(const QByteArray& encoded);
