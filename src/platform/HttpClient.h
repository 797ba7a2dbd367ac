#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One answer from a server, or the failure to get one.
struct HttpResponse {
    int status = 0;      // 0 when no HTTP answer arrived
    QByteArray body;     // empty for HEAD and streamed downloads
    HttpHeaders headers; // as received, names in their original case
    QUrl url;            // the address that finally answered
    QString errorText;   // transport failure (no answer, time-out, aborted); empty otherwise

    bool hasAnswer() const { return status != 0; }
    bool isSuccess() const { return status >= 200 && status < 300; }
    // First value of a header, looked up case-insensitively.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // Every value of a header, case-insensitively, in order.
    QList<QByteArray> headerValues(QByteArrayView name) const;
};

// How many bytes of a body a request takes in, by what the body is. Every request has a limit:
// HttpOptions starts at `Page`, and a caller names another kind where its body is one.
namespace BodyLimit {
inline constexpr qint64 Page = 5LL * 1024 * 1024; // pages, feeds, catalogues, service answers
inline constexpr qint64 ModelAnswer = 2LL * 1024 * 1024;
inline constexpr qint64 Picture = 10LL * 1024 * 1024;
inline constexpr qint64 Document = 100LL * 1024 * 1024; // a PDF opened in the viewer
} // namespace BodyLimit

struct HttpOptions {
    HttpHeaders headers;
    // The transfer fails ("Response larger than N bytes") as soon as the announced length or the
    // bytes received, after decompression, pass this; a streamed download is bounded the same way.
    qint64 maxBodyBytes = BodyLimit::Page;
    // false: the first answer is returned whatever its status (redirects included).
    // true: a Location is read against the address that gave it and followed when it is a web
    // address, never from https to http, and, for a request that carries a credential (a key or
    // token header, a bot token in the path), never to another site; a refused one fails.
    bool followRedirects = true;
    // 0: no time-out. Otherwise the whole transfer is abandoned after this many ms.
    int timeoutMs = 0;
};

struct MultipartField {
    QByteArray name;
    QByteArray value;       // the field's bytes (ignored when filePath is set)
    QString fileName;       // non-empty: sent as a file part with this file name
    QString filePath;       // non-empty: the part's body is read from this file
    QByteArray contentType; // optional part Content-Type
};

// The one HTTP service. Every callback runs on the UI thread and only while
// `context` lives: when the context dies first its open replies are aborted
// and their callbacks never run. Only web addresses (isWebAddress) are asked;
// any other fails with "Not a web address" and nothing is sent or written.
class HttpClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpClient)
public:
    using Done = std::function<void(const HttpResponse&)>;
    using Progress = std::function<void(qint64 received, qint64 total)>; // total -1 when unknown

    static HttpClient& shared();

    QNetworkReply* get(const QUrl& url, QObject* context, Done done, const HttpOptions& options = {});
    QNetworkReply* head(const QUrl& url, QObject* context, Done done, const HttpOptions& options = {});
    QNetworkReply* postJson(const QUrl& url, const QByteArray& json, QObject* context, Done done,
                            const HttpOptions& options = {});
    // Body is application/x-www-form-urlencoded with every reserved character ("+", "&", "=") escaped.
    QNetworkReply* postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, QObject* context, Done done,
                            const HttpOptions& options = {});
    QNetworkReply* postMultipart(const QUrl& url, const QList<MultipartField>& fields, QObject* context, Done done,
                                 const HttpOptions& options = {}, Progress uploadProgress = {});
    // Sends raw bytes (or a file's content when `filePath` is set) with a content type.
    QNetworkReply* postData(const QUrl& url, const QByteArray& contentType, const QByteArray& data,
                            const QString& filePath, QObject* context, Done done, const HttpOptions& options = {},
                            Progress uploadProgress = {});
    QNetworkReply* deleteResource(const QUrl& url, QObject* context, Done done, const HttpOptions& options = {});

    // Streams the body into `filePath` (created or truncated) with a bounded read
    // buffer, so memory stays flat. `done` gets the response with an empty body;
    // on a transport or write failure errorText says why. The caller decides what
    // a status means and whether to keep the file.
    QNetworkReply* download(const QUrl& url, const QString& filePath, QObject* context, Progress progress, Done done,
                            const HttpOptions& options = {});

    // get() with `maxBytes` in place of the options' limit.
    QNetworkReply* getLimited(const QUrl& url, qint64 maxBytes, QObject* context, Done done,
                              const HttpOptions& options = {});

    QNetworkAccessManager& manager() { return m_manager; }

private:
    struct Transfer;

    HttpClient();
    QNetworkReply* send(const QByteArray& verb, const QNetworkRequest& request, QIODevice* body,
                        const QByteArray& bytes, QObject* context, Done done, const HttpOptions& options);
    // The one place that decides redirects, user agent and TLS for every request.
    QNetworkRequest prepare(const QUrl& url, const HttpOptions& options) const;
    QNetworkReply* track(QNetworkReply* reply, QObject* context, const std::shared_ptr<Transfer>& transfer,
                         const HttpOptions& options);
    // Reads the body as it arrives into a file or a bounded buffer, and stops it at its limit.
    static void streamBody(QNetworkReply* reply, QObject* context, const std::shared_ptr<Transfer>& transfer);
    // Collects the answer of a finished reply and calls back once.
    static void finish(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer);
    void reportUpload(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer, const Progress& progress);
    // A reply that fails on its own without touching the network, for requests
    // that cannot be made (a local file that cannot be opened).
    QNetworkReply* failLocally(const QUrl& url, const QString& why, QObject* context, Done done);

    QNetworkAccessManager m_manager;
};

// Body decoding rules for scraped pages.
// Rule A: UTF-8, every malformed sequence becomes U+FFFD.
QString decodeBodyLenient(const QByteArray& body);
// Rule B: the charset declared in Content-Type (UTF-8, ISO-8859-1/Latin-1, US-ASCII);
// Latin-1 when none or another is declared. Fails (nullopt) when the bytes are
// invalid for a declared UTF-8 or US-ASCII.
std::optional<QString> decodeBodyByCharset(const QByteArray& body, const QByteArray& contentType);
