/*
 * Reads the Firebase settings afresh on each call and turns them into service addresses, the API
 * key header and deferred answers for the cloud clients.
 */
#include "cloud/FirebaseProject.h"

#include "platform/Settings.h"

#include <QCoreApplication>

bool FirebaseProject::isConfigured() {
    // All three settings must be non-empty; a single blank value leaves the whole project
    // unconfigured.
    return !Settings::value(QStringLiteral("firebase.api_key")).isEmpty() && !projectId().isEmpty() &&
           !storageBucket().isEmpty();
}

QString FirebaseProject::projectId() {
    return Settings::value(QStringLiteral("firebase.project_id"));
}

QString FirebaseProject::storageBucket() {
    return Settings::value(QStringLiteral("firebase.storage_bucket"));
}

QByteArray FirebaseProject::endpoint(const QString& key) {
    QByteArray base = Settings::value(key).toUtf8();
    // Every trailing slash goes, so "base//" becomes "base" and callers can append "/path" without
    // doubling it.
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

HttpHeaders FirebaseProject::apiKeyHeader() {
    return {{QByteArrayLiteral("x-goog-api-key"), Settings::value(QStringLiteral("firebase.api_key")).toUtf8()}};
}

void FirebaseProject::answerSoon(QObject* context, std::function<void()> deliver) {
    // A null context falls back to the application object; the queued call runs on a later
    // event-loop turn, never inside the caller.
    QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(deliver),
                              Qt::QueuedConnection);
}

QByteArray encodePathSegment(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

QUrl encodedUrl(const QByteArray& encoded) {
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
