/*
 * Reads and writes objects in the configured Firebase Storage bucket over REST, building each
 * object address from bucketUrl with the object path encoded as one segment. downloadObject
 * fetches bytes under a size cap. uploadFile first has the ID token refreshed, posts the file,
 * then turns the object's first download token into a public address, falling back to
 * fetchDownloadUrl when the upload answer holds none. Answers with a failing status become
 * CloudError codes by HTTP status.
 */
#include "cloud/CloudStorage.h"

#include "cloud/FirebaseAuth.h"
#include "cloud/FirebaseProject.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>

namespace {

// Gives "<storage endpoint>/b/<encoded bucket>/o", the base of every object address.
QByteArray bucketUrl() {
    return FirebaseProject::endpoint(QStringLiteral("firebase.storage_endpoint")) + "/b/" +
           encodePathSegment(FirebaseProject::storageBucket()) + "/o";
}

QUrl objectUrl(const QString& objectPath, const QByteArray& query) {
    // The whole object path is one segment: "/" must travel as %2F.
    return encodedUrl(bucketUrl() + '/' + encodePathSegment(objectPath) +
                      (query.isEmpty() ? QByteArray() : '?' + query));
}

// Path "posts/a.jpg" with token "t" gives ".../o/posts%2Fa.jpg?alt=media&token=t".
QString downloadAddress(const QString& objectPath, const QString& token) {
    // Anyone holding this address can fetch the object, which is what a post's picture needs.
    return QString::fromUtf8(objectUrl(objectPath, "alt=media&token=" + encodePathSegment(token)).toEncoded());
}

// The first of the object's download tokens, from an upload answer or the object's metadata.
QString firstDownloadToken(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // "t1,t2" yields "t1"; a body that is not a JSON object, or has no downloadTokens, yields an
    // empty string.
    return doc.object().value(QStringLiteral("downloadTokens")).toString().section(QLatin1Char(','), 0, 0);
}

CloudError storageError(const HttpResponse& response) {
    // With no answer at all there is no status to map, so it is a transport error.
    if (!response.hasAnswer())
        return CloudError::transport(response);
    QString message = googleErrorEnvelope(response.body).value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    // Statuses not listed, 500 say, give code "unknown" with the server's message or "HTTP 500".
    static const QHash<int, QString> byStatus = {
        {401, QStringLiteral("unauthenticated")},
        {402, QStringLiteral("quota-exceeded")},
        {403, QStringLiteral("unauthorized")},
        {404, QStringLiteral("object-not-found")},
    };
    return {byStatus.value(response.status, QStringLiteral("unknown")), message};
}

} // namespace

CloudStorage& CloudStorage::instance() {
    static CloudStorage storage;
    return storage;
}

void CloudStorage::downloadObject(const QString& objectPath, QObject* context, BytesDone done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(std::nullopt, CloudError::notConfigured()); });

    HttpClient::shared().getLimited(
        objectUrl(objectPath, QByteArrayLiteral("alt=media")), MaxDownloadBytes, context,
        [done](const HttpResponse& response) {
            // The status is checked first, so a 404 reports object-not-found even when the
            // transfer also reported an error.
            if (response.hasAnswer() && !response.isSuccess())
                return done(std::nullopt, storageError(response));
            if (!response.errorText.isEmpty()) {
                // A success status whose body was cut short by the limit is an object that is too large.
                const qint64 announced = response.header("Content-Length").value_or(QByteArray()).toLongLong();
                // Any one of three signs marks the cutoff: the announced length, the bytes
                // received, or the client's own "larger than" text.
                if (response.isSuccess() && (announced > MaxDownloadBytes || response.body.size() > MaxDownloadBytes ||
                                             response.errorText.contains(QLatin1String("larger than"))))
                    return done(std::nullopt,
                                CloudError{QStringLiteral("too-large"),
                                           QStringLiteral("The object is larger than %1 bytes").arg(MaxDownloadBytes)});
                // Any other error text on the transfer is reported as a transport failure.
                return done(std::nullopt, CloudError::transport(response));
            }
            // A zero-byte object is data too (an empty key file, an empty training text).
            done(response.body, {});
        });
}

void CloudStorage::uploadFile(const QString& objectPath, const QString& localPath, QObject* context,
                              UploadProgress progress, UrlDone done) {
    if (!FirebaseProject::isConfigured())
        return FirebaseProject::answerSoon(context, [done] { done(std::nullopt, CloudError::notConfigured()); });
    const QFileInfo file(localPath);
    // Checked before any token refresh, so a bad path or unreadable file costs no network request.
    if (objectPath.isEmpty() || !file.isFile() || !file.isReadable())
        return FirebaseProject::answerSoon(context, [done, localPath] {
            done(std::nullopt, CloudError{QStringLiteral("invalid-argument"),
                                          QStringLiteral("Cannot read the file to upload: ") + localPath});
        });

    FirebaseAuth::instance().withFreshToken(
        context, [this, objectPath, localPath, context, progress, done](const std::optional<CloudError>& tokenError) {
            if (tokenError)
                return done(std::nullopt, *tokenError);
            HttpOptions options;
            options.headers = FirebaseAuth::instance().authorization(QByteArrayLiteral("Firebase"));
            // The content type is the MIME database's guess for the local file, "image/jpeg" for a
            // JPEG.
            const QByteArray contentType = QMimeDatabase().mimeTypeForFile(localPath).name().toUtf8();
            // The object's name travels in the query, percent-encoded so its slashes stay part of
            // the name.
            const QUrl url = encodedUrl(bucketUrl() + "?name=" + encodePathSegment(objectPath));
            HttpClient::shared().postData(
                url, contentType, {}, localPath, context,
                [this, objectPath, context, done](const HttpResponse& response) {
                    if (!response.isSuccess())
                        return done(std::nullopt, storageError(response));
                    const QString token = firstDownloadToken(response.body);
                    if (!token.isEmpty())
                        return done(downloadAddress(objectPath, token), {});
                    // An upload answer without a token is not a failure: the object's metadata is
                    // asked instead.
                    fetchDownloadUrl(objectPath, context, done);
                },
                options,
                [progress](qint64 sent, qint64 total) {
                    // The progress callback is optional; an empty one is skipped.
                    if (progress)
                        progress(sent, total);
                });
        });
}

void CloudStorage::fetchDownloadUrl(const QString& objectPath, QObject* context, UrlDone done) {
    HttpOptions options;
    options.headers = FirebaseAuth::instance().authorization(QByteArrayLiteral("Firebase"));
    // Without alt=media the answer is the object's JSON metadata, which holds downloadTokens.
    HttpClient::shared().get(
        objectUrl(objectPath, {}), context,
        [objectPath, done](const HttpResponse& response) {
            if (!response.isSuccess())
                return done(std::nullopt, storageError(response));
            const QString token = firstDownloadToken(response.body);
            // An object with no token gets no public address, so this fails with
            // "no-download-url".
            if (token.isEmpty())
                return done(std::nullopt, CloudError{QStringLiteral("no-download-url"),
                                                     QStringLiteral("The object has no download token")});
            done(downloadAddress(objectPath, token), {});
        },
        options);
}
