#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct HttpResponse;

// A failure from the backend: a short machine code ("user-not-found",
// "wrong-password", "not-configured", "object-not-found", ...) and the
// technical text for the debug log.
struct CloudError {
    QString code;
    QString message;

    QString toString() const { return code.isEmpty() ? message : code + QStringLiteral(": ") + message; }

    // No Firebase project is named in the settings.
    static CloudError notConfigured();
    // No answer arrived (no network, refused, timed out).
    static CloudError transport(const HttpResponse& response);
};

// The Google error envelope ({"error": {...}}), as an object or as the first
// element of a streamed array; empty when the body holds none.
QJsonObject googleErrorEnvelope(const QByteArray& body);

// A service's code in the SDKs' spelling: "PERMISSION_DENIED" becomes "permission-denied".
QString kebabCode(const QString& code);
