/*
 * Finds relay function addresses, from a setting or from the project ID and functions region, and
 * sends requests to them only once FirebaseAuth holds a session. address feeds url, and a caller
 * passes that URL to send with a Send callback that makes the actual HTTP call using the options
 * it is given. Every failure reaches the caller's `done` as a response carrying only errorText.
 */
#include "cloud/Relay.h"

#include "cloud/FirebaseAuth.h"
#include "cloud/FirebaseProject.h"
#include "platform/Address.h"
#include "platform/Settings.h"

#include <QPointer>

QString Relay::address(const QString& key, const QString& function) {
    const QString configured = Settings::value(key);
    // A non-empty setting replaces the derived address entirely; it is not combined with the
    // project or region.
    if (!configured.isEmpty())
        return configured;
    const QString project = FirebaseProject::projectId();
    const QString region = Settings::value(QStringLiteral("firebase.functions_region"));
    if (project.isEmpty() || region.isEmpty())
        return {};
    return QStringLiteral("https://%1-%2.cloudfunctions.net/%3").arg(region, project, function);
}

QUrl Relay::url(const QString& key, const QString& function, const QString& path) {
    const QString base = address(key, function);
    if (base.isEmpty())
        return {};
    // StrictMode makes a malformed address an invalid URL, which send then rejects with the
    // no-address answer.
    return QUrl(joinAddress(base, path), QUrl::StrictMode);
}

void Relay::send(const QUrl& url, QObject* context, const Send& send, const HttpClient::Done& done) {
    const auto fail = [done](const QString& why) {
        HttpResponse response;
        response.errorText = why;
        done(response);
    };
    // Only http or https URLs with a host get as far as the session step; an empty QUrl from url()
    // fails here.
    if (!url.isValid() || !(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) ||
        url.host().isEmpty()) {
        return FirebaseProject::answerSoon(context, [fail] { fail(QStringLiteral("No relay address is configured")); });
    }
    QPointer<QObject> guard(context);
    FirebaseAuth::instance().withSession(context, [guard, send, fail](const std::optional<CloudError>& error) {
        // When `context` was destroyed while the session was awaited, neither `send` nor `done` is
        // called.
        if (!guard)
            return;
        const HttpHeaders authorization = FirebaseAuth::instance().authorization(QByteArrayLiteral("Bearer"));
        // A session error and a missing ID token both end in `done` with the reason; `send` runs
        // only with a non-empty Authorization header.
        if (error || authorization.isEmpty())
            return fail(QStringLiteral("No session for the relay: ") +
                        (error ? error->toString() : QStringLiteral("no ID token")));
        HttpOptions options;
        options.headers = authorization;
        options.followRedirects = false;
        send(options);
    });
}
