#include "platform/HttpClient.h"

#include "platform/Address.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

namespace {

// Downloads hand Qt a bounded buffer and empty it on every readyRead: with an
// unlimited buffer Qt copies the whole body around and throughput collapses.
constexpr qint64 DownloadBufferSize = 1024LL * 1024;
// What one turn of the event loop takes in of a body kept in memory.
constexpr qint64 BodyBufferSize = 256LL * 1024;

QByteArray userAgent() {
    return QByteArrayLiteral("Tavrin/" TAVRIN_VERSION);
}

// The error Qt attaches to a reply that carries this HTTP status. A reply whose
// error is exactly this one is a complete answer, not a transport failure.
QNetworkReply::NetworkError errorForStatus(int status) {
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// Addresses may carry keys or tokens in their path or query; failure texts end
// up in logs, so only scheme and host of an address survive in them.
QString withoutAddresses(QString text, const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (url.isEmpty())
            continue;
        const QString bare =
            url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
        for (const QString& form : {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()})
            if (!form.isEmpty())
                text.replace(form, bare);
    }
    return text;
}

// Whether the Content-Length of this answer is the length of a body that follows it: a HEAD
// request and the statuses without a body announce the length of a body never sent.
bool announcesBody(const QNetworkReply* reply, int status) {
    return reply->operation() != QNetworkAccessManager::HeadOperation && status >= 200 && status != 204 &&
           status != 304;
}

// Whether a request carries a secret that a redirect would hand to whoever the server names: a key
// or token header, or a bot token in the path (the form "bot<id>:<secret>").
bool carriesCredential(const QNetworkRequest& request) {
    static const QByteArrayList secretHeaders = {"authorization", "proxy-authorization", "cookie", "x-goog-api-key"};
    const QList<QByteArray> names = request.rawHeaderList();
    for (const QByteArray& name : names)
        if (secretHeaders.contains(name.toLower()))
            return true;
    static const QRegularExpression botToken(QStringLiteral("(^|/)bot[0-9]+:[^/]+"));
    return botToken.match(request.url().path()).hasMatch();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Why a redirect from `from` to `to` is not followed; empty when it may be.
QString redirectRefusal(const QUrl& from, const QUrl& to, bool credentialed) {
    if (!isWebAddress(to))
        return QStringLiteral("Redirect to an address that is not a web address refused");
    if (from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"))
        return QStringLiteral("Redirect from https to http refused");
    if (credentialed && !sameOrigin(from, to))
        return QStringLiteral("Redirect to another site refused for a request that carries a credential");
    return {};
}

QString notWebAddress() {
    return QStringLiteral("Not a web address");
}

QByteArray quotedFormValue(const QByteArray& value) {
    // What browsers do for names and file names in form-data headers.
    QByteArray escaped = value;
    escaped.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + escaped + '"';
}

} // namespace

struct HttpClient::Transfer {
    enum class Sink { Memory, File };

    Sink sink = Sink::Memory;
    QPointer<QObject> context;
    Done done;
    Progress progress; // download progress (File sink)
    qint64 maxBytes = BodyLimit::Page;
    QByteArray body; // Memory sink
    std::unique_ptr<QFile> file;
    qint64 received = 0; // body bytes taken in, whatever the sink
    qint64 total = -1;   // the announced length
    bool totalKnown = false;
    QUrl requestUrl;
    QUrl currentUrl;           // the address last asked, redirects included
    bool credentialed = false; // see carriesCredential
    bool followsRedirects = false;
    QString failure;        // why we stopped the transfer ourselves
    bool abandoned = false; // the context died: never call back
    bool finished = false;

    bool mayCallBack() const { return !abandoned && context; }
    // Stops the transfer once the body is bigger than its limit; true when it did.
    bool stopOverLimit(QNetworkReply* reply, qint64 bytes) {
        if (bytes <= maxBytes)
            return false;
        failure = QStringLiteral("Response larger than %1 bytes").arg(maxBytes);
        reply->abort();
        return true;
    }
};

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QList<QByteArray> HttpResponse::headerValues(QByteArrayView name) const {
    QList<QByteArray> values;
    for (const auto& [key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values;
}

HttpClient::HttpClient() {
    // Every redirect is checked in track(); a request made past this client follows none.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient& HttpClient::shared() {
    // Owned by the application object so it goes before Qt's network internals do.
    static QPointer<HttpClient> instance;
    if (!instance) {
        Q_ASSERT_X(QCoreApplication::instance(), "HttpClient::shared", "needs an application object");
        instance = new HttpClient;
        instance->setParent(QCoreApplication::instance());
    }
    return *instance;
}

QNetworkRequest HttpClient::prepare(const QUrl& url, const HttpOptions& options) const {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, options.followRedirects
                                                                       ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                       : QNetworkRequest::ManualRedirectPolicy);
    // TLS: Qt's default configuration, i.e. the system's CAs and full
    // verification; certificate errors are never ignored.
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    for (const auto& [name, value] : options.headers)
        request.setRawHeader(name, value);
    return request;
}

QNetworkReply* HttpClient::send(const QByteArray& verb, const QNetworkRequest& request, QIODevice* body,
                                const QByteArray& bytes, QObject* context, Done done, const HttpOptions& options) {
    QNetworkReply* reply = nullptr;
    if (verb == "GET")
        reply = m_manager.get(request);
    else if (verb == "HEAD")
        reply = m_manager.head(request);
    else if (verb == "DELETE")
        reply = m_manager.deleteResource(request);
    else if (verb == "POST")
        reply = body ? m_manager.post(request, body) : m_manager.post(request, bytes);
    else
        reply =
            body ? m_manager.sendCustomRequest(request, verb, body) : m_manager.sendCustomRequest(request, verb, bytes);
    if (body && !body->parent())
        body->setParent(reply);

    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    return track(reply, context, transfer, options);
}

QNetworkReply* HttpClient::track(QNetworkReply* reply, QObject* context, const std::shared_ptr<Transfer>& transfer,
                                 const HttpOptions& options) {
    Q_ASSERT_X(context, "HttpClient", "every request needs a context object");
    if (!context)
        context = this;
    transfer->context = context;
    Q_ASSERT_X(options.maxBodyBytes > 0, "HttpClient", "every body has a limit");
    transfer->maxBytes = options.maxBodyBytes;
    if (transfer->requestUrl.isEmpty())
        transfer->requestUrl = reply->request().url();
    transfer->currentUrl = transfer->requestUrl;
    transfer->credentialed = carriesCredential(reply->request());
    transfer->followsRedirects = options.followRedirects;

    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

    // The owner went away: drop its request and never call back. Qt still
    // emits finished() from abort(), and the connection to the dying context
    // is still in place at this point, hence the flag.
    connect(context, &QObject::destroyed, reply, [reply, transfer] {
        transfer->abandoned = true;
        reply->abort();
    });

    if (options.timeoutMs > 0) {
        // A whole-transfer limit; Qt's own transfer timeout only measures silence.
        const int ms = options.timeoutMs;
        QTimer::singleShot(ms, reply, [reply, transfer, ms] {
            if (transfer->finished || reply->isFinished())
                return;
            transfer->failure = QStringLiteral("Timed out after %1 ms").arg(ms);
            reply->abort();
        });
    }

    // A Location is read against the address that answered with it; only web addresses are
    // followed, and a request with a credential stays on its own site.
    connect(reply, &QNetworkReply::redirected, context, [reply, transfer](const QUrl& target) {
        const QUrl next = transfer->currentUrl.resolved(target);
        const QString refusal = redirectRefusal(transfer->currentUrl, next, transfer->credentialed);
        if (!refusal.isEmpty()) {
            transfer->failure = refusal;
            reply->abort();
            return;
        }
        transfer->currentUrl = next;
        Q_EMIT reply->redirectAllowed();
    });

    streamBody(reply, context, transfer);
    connect(reply, &QNetworkReply::finished, context, [reply, transfer] { finish(reply, transfer); });

    return reply;
}

void HttpClient::streamBody(QNetworkReply* reply, QObject* context, const std::shared_ptr<Transfer>& transfer) {
    // A request with a body (POST) is handed to Qt's network thread only on the next turn of the
    // event loop, and a read-buffer size set before then never reaches it: that answer would be read
    // as fast as it arrives, hundreds of MB past the limit on a fast link. Set again once it is there.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(reply->readBufferSize()); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, context, [reply, transfer] {
        // A compressed body is decompressed on the way in, so its length
        // on the wire says nothing about what we will take in.
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        transfer->totalKnown = length.isValid() && (encoding.isEmpty() || encoding == "identity");
        transfer->total = transfer->totalKnown ? length.toLongLong() : -1;
        // A HEAD answer announces the length of a body it does not send.
        if (transfer->mayCallBack() && transfer->failure.isEmpty() &&
            reply->operation() != QNetworkAccessManager::HeadOperation)
            transfer->stopOverLimit(reply, transfer->total);
    });
    if (transfer->sink == Transfer::Sink::File) {
        reply->setReadBufferSize(DownloadBufferSize);
        connect(reply, &QNetworkReply::readyRead, context, [reply, transfer] {
            if (!transfer->mayCallBack() || !transfer->failure.isEmpty())
                return;
            while (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(DownloadBufferSize);
                if (chunk.isEmpty())
                    break;
                if (transfer->stopOverLimit(reply, transfer->received + chunk.size()))
                    return;
                if (transfer->file->write(chunk) != chunk.size()) {
                    transfer->failure = QStringLiteral("Could not write %1: %2")
                                            .arg(transfer->file->fileName(), transfer->file->errorString());
                    reply->abort();
                    return;
                }
                transfer->received += chunk.size();
            }
            if (transfer->progress)
                transfer->progress(transfer->received, transfer->total);
        });
    } else {
        // A body kept in memory is taken a bounded piece at a time: with an unbounded buffer, one
        // turn of the event loop takes in as much of a large page as has arrived, and Qt reads from
        // the socket while we decide, so a fast server pushes far past the limit.
        reply->setReadBufferSize(qBound<qint64>(64 * 1024, transfer->maxBytes + 1, BodyBufferSize));
        connect(reply, &QNetworkReply::readyRead, context, [reply, transfer] {
            if (!transfer->mayCallBack() || !transfer->failure.isEmpty())
                return;
            transfer->body += reply->read(transfer->maxBytes + 1 - transfer->body.size());
            transfer->stopOverLimit(reply, transfer->body.size());
        });
    }
}

void HttpClient::finish(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer) {
    if (!transfer->mayCallBack() || transfer->finished)
        return;
    transfer->finished = true;

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    response.headers = reply->rawHeaderPairs();
    response.url = reply->url().isEmpty() ? transfer->requestUrl : reply->url();

    switch (transfer->sink) {
    case Transfer::Sink::Memory:
        if (transfer->failure.isEmpty() && reply->isOpen()) {
            transfer->body += reply->read(transfer->maxBytes + 1 - transfer->body.size());
            if (transfer->body.size() > transfer->maxBytes)
                transfer->failure = QStringLiteral("Response larger than %1 bytes").arg(transfer->maxBytes);
        }
        transfer->received = transfer->body.size();
        response.body = std::move(transfer->body);
        break;
    case Transfer::Sink::File:
        if (transfer->failure.isEmpty()) {
            const QByteArray rest =
                reply->isOpen() ? reply->read(transfer->maxBytes + 1 - transfer->received) : QByteArray();
            if (transfer->received + rest.size() > transfer->maxBytes)
                transfer->failure = QStringLiteral("Response larger than %1 bytes").arg(transfer->maxBytes);
            else if (transfer->file->write(rest) != rest.size() || !transfer->file->flush())
                transfer->failure = QStringLiteral("Could not write %1: %2")
                                        .arg(transfer->file->fileName(), transfer->file->errorString());
            else if (!rest.isEmpty()) {
                transfer->received += rest.size();
                if (transfer->progress)
                    transfer->progress(transfer->received, transfer->total);
            }
        }
        transfer->file->close();
        break;
    }

    const QNetworkReply::NetworkError error = reply->error();
    // Qt now and then ends a long chain of redirects it was told to follow with no final answer
    // (the status still at 100, or the last redirect's); that is no answer, not an empty one.
    if (transfer->failure.isEmpty() && transfer->followsRedirects && response.status > 0 &&
        (response.status < 200 || (response.status < 400 && response.header("Location"))))
        transfer->failure = QStringLiteral("Redirects not completed");
    // A connection dropped midway now and then reaches us as a clean end: the length the
    // server announced is what tells a whole body from a cut one, whatever it was read into.
    if (transfer->failure.isEmpty() && (error == QNetworkReply::NoError || error == errorForStatus(response.status)) &&
        announcesBody(reply, response.status) && transfer->totalKnown && transfer->received != transfer->total)
        transfer->failure =
            QStringLiteral("Transfer cut short: %1 of %2 bytes").arg(transfer->received).arg(transfer->total);
    const bool answered = response.status > 0 && transfer->failure.isEmpty() &&
                          (error == QNetworkReply::NoError || error == errorForStatus(response.status));
    if (!answered) {
        response.errorText = !transfer->failure.isEmpty()
                                 ? transfer->failure
                                 : withoutAddresses(reply->errorString(), {transfer->requestUrl, reply->url()});
        if (response.errorText.isEmpty())
            response.errorText = QStringLiteral("No answer");
        response.body.clear();
    }

    // Moved out first: the callback may well destroy the context and with
    // it everything that holds this transfer.
    const Done done = std::move(transfer->done);
    transfer->progress = {};
    if (done)
        done(response);
}

void HttpClient::reportUpload(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer,
                              const Progress& progress) {
    if (!progress)
        return;
    auto lastSent = std::make_shared<qint64>(-1);
    connect(reply, &QNetworkReply::uploadProgress, transfer->context.data(),
            [transfer, progress, lastSent](qint64 sent, qint64 total) {
                // Qt closes an upload with a (0, 0) report; progress never goes back.
                if (!transfer->mayCallBack() || transfer->finished || sent < *lastSent || total <= 0)
                    return;
                *lastSent = sent;
                progress(sent, total);
            });
}

QNetworkReply* HttpClient::failLocally(const QUrl& url, const QString& why, QObject* context, Done done) {
    // An address Qt refuses by itself answers asynchronously with an error,
    // which keeps the usual contract: a reply now, the callback later.
    QNetworkReply* reply = m_manager.get(QNetworkRequest(QUrl(QStringLiteral("tavrin-unsent:"))));
    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    transfer->requestUrl = url;
    transfer->failure = why;
    return track(reply, context, transfer, {});
}

QNetworkReply* HttpClient::get(const QUrl& url, QObject* context, Done done, const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    return send("GET", prepare(url, options), nullptr, {}, context, std::move(done), options);
}

QNetworkReply* HttpClient::head(const QUrl& url, QObject* context, Done done, const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    return send("HEAD", prepare(url, options), nullptr, {}, context, std::move(done), options);
}

QNetworkReply* HttpClient::deleteResource(const QUrl& url, QObject* context, Done done, const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    return send("DELETE", prepare(url, options), nullptr, {}, context, std::move(done), options);
}

QNetworkReply* HttpClient::postJson(const QUrl& url, const QByteArray& json, QObject* context, Done done,
                                    const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    QNetworkRequest request = prepare(url, options);
    if (!request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return send("POST", request, nullptr, json, context, std::move(done), options);
}

QNetworkReply* HttpClient::postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, QObject* context,
                                    Done done, const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    // toPercentEncoding leaves only unreserved characters as they are, so "+",
    // "&", "=" and every non-ASCII byte of the UTF-8 form arrive escaped.
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request = prepare(url, options);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return send("POST", request, nullptr, body, context, std::move(done), options);
}

QNetworkReply* HttpClient::postMultipart(const QUrl& url, const QList<MultipartField>& fields, QObject* context,
                                         Done done, const HttpOptions& options, Progress uploadProgress) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const MultipartField& field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=" + quotedFormValue(field.name);
        if (!field.fileName.isEmpty())
            disposition += "; filename=" + quotedFormValue(field.fileName.toUtf8());
        part.setRawHeader("Content-Disposition", disposition);
        if (!field.contentType.isEmpty())
            part.setRawHeader("Content-Type", field.contentType);
        if (!field.filePath.isEmpty()) {
            // Streamed from disk while sending; the multipart owns the file.
            auto* file = new QFile(field.filePath, multipart.get());
            if (!file->open(QIODevice::ReadOnly))
                return failLocally(url,
                                   QStringLiteral("Could not open %1: %2").arg(field.filePath, file->errorString()),
                                   context, std::move(done));
            part.setBodyDevice(file);
        } else {
            part.setBody(field.value);
        }
        multipart->append(part);
    }

    QNetworkRequest request = prepare(url, options);
    QNetworkReply* reply = m_manager.post(request, multipart.get());
    multipart.release()->setParent(reply);

    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    track(reply, context, transfer, options);
    reportUpload(reply, transfer, std::move(uploadProgress));
    return reply;
}

QNetworkReply* HttpClient::postData(const QUrl& url, const QByteArray& contentType, const QByteArray& data,
                                    const QString& filePath, QObject* context, Done done, const HttpOptions& options,
                                    Progress uploadProgress) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    QNetworkRequest request = prepare(url, options);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    QNetworkReply* reply = nullptr;
    if (!filePath.isEmpty()) {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly))
            return failLocally(url, QStringLiteral("Could not open %1: %2").arg(filePath, file->errorString()), context,
                               std::move(done));
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = m_manager.post(request, file.get());
        file.release()->setParent(reply);
    } else {
        reply = m_manager.post(request, data);
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    track(reply, context, transfer, options);
    reportUpload(reply, transfer, std::move(uploadProgress));
    return reply;
}

QNetworkReply* HttpClient::download(const QUrl& url, const QString& filePath, QObject* context, Progress progress,
                                    Done done, const HttpOptions& options) {
    if (!isWebAddress(url))
        return failLocally(url, notWebAddress(), context, std::move(done));
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failLocally(url, QStringLiteral("Could not write %1: %2").arg(filePath, file->errorString()), context,
                           std::move(done));

    auto transfer = std::make_shared<Transfer>();
    transfer->sink = Transfer::Sink::File;
    transfer->file = std::move(file);
    transfer->progress = std::move(progress);
    transfer->done = std::move(done);
    return track(m_manager.get(prepare(url, options)), context, transfer, options);
}

QNetworkReply* HttpClient::getLimited(const QUrl& url, qint64 maxBytes, QObject* context, Done done,
                                      const HttpOptions& options) {
    HttpOptions limited = options;
    limited.maxBodyBytes = maxBytes;
    return get(url, context, std::move(done), limited);
}

QString decodeBodyLenient(const QByteArray& body) {
    return QString::fromUtf8(body);
}

std::optional<QString> decodeBodyByCharset(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    const QList<QByteArray> parameters = contentType.split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        charset = parameter.mid(equals + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        charset = charset.trimmed().toLower();
        break;
    }

    if (charset == "utf-8" || charset == "utf8") {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    if (charset == "us-ascii" || charset == "ascii") {
        for (const char byte : body)
            if (static_cast<unsigned char>(byte) > 0x7F)
                return std::nullopt;
        return QString::fromLatin1(body);
    }
    // ISO-8859-1 / Latin-1, nothing declared, or a charset we don't read.
    return QString::fromLatin1(body);
}
