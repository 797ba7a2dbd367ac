#pragma once

#include "platform/HttpClient.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The relay functions of the Firebase project (functions/), which add the Gemini key and the Telegram bot to
// the app's model requests and Telegram sends, so that no client holds them. They take only requests that carry
// a Firebase ID token: an administrator's, or the anonymous session every student gets without noticing.
class Relay final {
public:
    // The address of the relay function `function`: the setting `key` when it is set, else the function as the
    // configured project deploys it, https://REGION-PROJECT.cloudfunctions.net/FUNCTION (REGION from
    // "firebase.functions_region"); empty when neither names one.
    static QString address(const QString& key, const QString& function);
    // `path` under that address, or an empty address when there is none.
    static QUrl url(const QString& key, const QString& function, const QString& path);

    // Calls `send` with the options a relay request travels with (the ID token; no redirect, which could carry
    // the token elsewhere) once a session is held. When none can be had, or there is no relay address, `done`
    // gets an answer-less response that says why, as a request that could not be sent.
    using Send = std::function<void(const HttpOptions& options)>;
    static void send(const QUrl& url, QObject* context, const Send& send, const HttpClient::Done& done);
};
