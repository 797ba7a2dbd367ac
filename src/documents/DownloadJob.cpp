#include "documents/DownloadJob.h"

#include "documents/DocumentEvents.h"
#include "documents/DocumentsLog.h"
#include "platform/Address.h"
#include "platform/HttpClient.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

const QString kChannelName = QStringLiteral("File Download");

NotificationRequest baseRequest() {
    NotificationRequest request;
    request.id = DownloadService::kNotificationId;
    request.channelId = DownloadService::kChannelId.toString();
    request.channelName = kChannelName;
    return request;
}

} // namespace

QSet<QString>& DownloadJob::activeSavePaths() {
    static QSet<QString> paths;
    return paths;
}

namespace {
QList<DownloadJob*>& runningJobs() {
    static QList<DownloadJob*> jobs;
    return jobs;
}
} // namespace

QList<DownloadJob*> DownloadJob::running() {
    return runningJobs();
}

DownloadJob::DownloadJob(const QString& url, const QString& fileName, DownloadService* service, QObject* context,
                         DownloadService::Finished done)
    : QObject(QCoreApplication::instance())
    , m_url(url)
    , m_fileName(fileName)
    , m_service(service)
    , m_context(context)
    , m_hasContext(context != nullptr)
    , m_done(std::move(done)) {
    runningJobs().append(this);
}

DownloadJob::~DownloadJob() {
    runningJobs().removeOne(this);
    // Normally released in end(); this covers a job torn down with the application.
    if (m_ownsSavePath)
        activeSavePaths().remove(m_savePath);
    discardPartial();
}

void DownloadJob::start() {
    // Desktop notifications need no permission, so nothing is requested first.
    m_name = DownloadService::resolveName(m_url, m_fileName);
    const QString dir = Paths::documentsDir();
    if (dir.isEmpty()) {
        fail(QStringLiteral("No documents directory"));
        return;
    }
    if (!m_name.isValid()) {
        fail(m_name.error);
        return;
    }
    if (!isWebAddress(m_url)) {
        fail(QStringLiteral("Not a web address"));
        return;
    }
    m_savePath = dir + QLatin1Char('/') + m_name.saveName;
    // Two streams into one file would interleave; the first download keeps the path.
    if (activeSavePaths().contains(m_savePath)) {
        fail(QStringLiteral("%1 is already being downloaded").arg(m_savePath));
        return;
    }
    activeSavePaths().insert(m_savePath);
    m_ownsSavePath = true;
    m_allowed = DownloadService::allowedBytes(dir);
    if (m_allowed <= 0) {
        fail(QStringLiteral("Not enough free space in %1").arg(dir));
        return;
    }
    probe();
}

void DownloadJob::probe() {
    // Only the status and the location matter: the reply is dropped as soon as
    // its headers are in, so a large file is not fetched twice.
    QNetworkRequest request{QUrl(m_url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = HttpClient::shared().manager().get(request);
    reply->setParent(this);
    // The body is never read: a small buffer makes Qt stop taking it in until the reply is dropped.
    reply->setReadBufferSize(64 * 1024);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            probeAnswered(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { probeAnswered(reply); });
}

void DownloadJob::probeAnswered(QNetworkReply* reply) {
    reply->disconnect(this);
    if (m_ended)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray location;
    const auto headers = reply->rawHeaderPairs();
    for (const auto& [name, value] : headers) {
        if (name.compare("location", Qt::CaseInsensitive) == 0) {
            location = value;
            break;
        }
    }
    const QString errorText = reply->errorString();
    // The length the answer announces, when it is the file itself (not compressed, not a redirect).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const qint64 announced =
        length.isValid() && (encoding.isEmpty() || encoding == "identity") ? length.toLongLong() : -1;
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();

    if (status == 0) {
        fail(errorText);
        return;
    }
    if (status >= 500) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // The Location is read against the address asked; download() takes only a web address.
    if (status == 302 && !location.isEmpty()) {
        download(QUrl(m_url).resolved(QUrl::fromEncoded(location)));
        return;
    }
    // Refused before a byte is written; a redirected download is bounded by its own answer's length.
    if (announced > m_allowed) {
        fail(QStringLiteral("%1 bytes announced, more than the %2 bytes a download may take here")
                 .arg(announced)
                 .arg(m_allowed));
        return;
    }
    download(QUrl(m_url));
}

void DownloadJob::download(const QUrl& address) {
    HttpOptions options;
    options.headers = {
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/91.0.4472.124 Safari/537.36"},
        {"Accept", "application/pdf"},
    };
    // Counted as it streams in, decompressed: an answer of unannounced length stops here too.
    options.maxBodyBytes = m_allowed;
    const QFileInfo save(m_savePath);
    QTemporaryFile partial(save.absolutePath() + QStringLiteral("/.") + save.fileName() +
                           DownloadService::kPartialPattern.toString());
    partial.setAutoRemove(false);
    if (!partial.open()) {
        fail(QStringLiteral("Cannot create a file beside %1: %2").arg(m_savePath, partial.errorString()));
        return;
    }
    m_partialPath = partial.fileName();
    if (!DownloadService::markAsPartial(int(partial.handle())))
        qCInfo(lcDocuments).noquote()
            << QStringLiteral("The partial file of %1 is not marked as ours; a crash would leave it").arg(m_savePath);
    partial.close();
    m_reply = HttpClient::shared().download(
        address, m_partialPath, this, [this](qint64 received, qint64 total) { progress(received, total); },
        [this](const HttpResponse& response) {
            if (!response.errorText.isEmpty())
                fail(response.errorText);
            else if (!response.isSuccess())
                fail(QStringLiteral("HTTP status %1").arg(response.status));
            else
                complete();
        },
        options);
}

void DownloadJob::progress(qint64 received, qint64 total) {
    if (m_ended)
        return;
    if (total <= 0)
        return;
    const int percent = int(received * 100 / total);
    // One notification per percent step: a fast link delivers thousands of blocks.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    NotificationRequest request = baseRequest();
    request.title = QStringLiteral("Downloading ") + m_name.displayName;
    request.body = QStringLiteral("Progress: %1%").arg(percent);
    request.urgency = NotificationRequest::Urgency::Low;
    request.category = QStringLiteral("transfer");
    request.progress = percent;
    request.alertOnce = true;
    request.actions = {{QStringLiteral("cancel"), QStringLiteral("Cancel")}};
    request.onAction = [job = QPointer<DownloadJob>(this)](const QString& key) {
        if (key == QLatin1String("cancel") && job)
            job->cancel();
    };
    notify(request);
}

void DownloadJob::complete() {
    const QString finalPath = m_savePath + DownloadService::kSuffix.toString();
    std::error_code error;
    // Replaces an earlier download of the same file.
    std::filesystem::rename(QFile::encodeName(m_partialPath).toStdString(), QFile::encodeName(finalPath).toStdString(),
                            error);
    if (error) {
        fail(QStringLiteral("Cannot rename %1: %2").arg(m_partialPath, QString::fromLocal8Bit(error.message())));
        return;
    }
    m_partialPath.clear();
    NotificationRequest request = baseRequest();
    request.title = QStringLiteral("Download Completed");
    request.body = finalPath + QStringLiteral(" has been downloaded");
    // Normal, not critical: a critical notification stays on screen and breaks through Do Not Disturb.
    request.urgency = NotificationRequest::Urgency::Normal;
    request.category = QStringLiteral("transfer.complete");
    notify(request);
    end(true, finalPath);
}

// The partial file is ours alone: created exclusively in start(), never the user's.
void DownloadJob::discardPartial() {
    if (m_partialPath.isEmpty())
        return;
    QFile::remove(m_partialPath);
    m_partialPath.clear();
}

void DownloadJob::cancel() {
    if (m_ended)
        return;
    qCInfo(lcDocuments).noquote() << QStringLiteral("Download cancelled: ") + m_name.displayName;
    end(false, {});
    // Ended first: the aborted transfer reports back at once, and that is not a failure.
    if (m_reply)
        m_reply->abort();
    discardPartial();
    NotificationRequest request = baseRequest();
    request.title = QStringLiteral("Download Cancelled");
    request.body = QStringLiteral("Cancelled the download of ") + m_name.displayName;
    notify(request);
}

void DownloadJob::fail(const QString& error) {
    if (m_ended)
        return;
    qCWarning(lcDocuments).noquote() << QStringLiteral("Error downloading file: ") + error;
    discardPartial();
    NotificationRequest request = baseRequest();
    request.title = QStringLiteral("Download Failed");
    request.body = QStringLiteral("Failed to download ") + m_name.displayName;
    request.urgency = NotificationRequest::Urgency::Normal;
    request.category = QStringLiteral("transfer.error");
    notify(request);
    end(false, {});
}

void DownloadJob::end(bool success, const QString& finalPath) {
    if (m_ended)
        return;
    m_ended = true;
    runningJobs().removeOne(this);
    if (m_ownsSavePath) {
        activeSavePaths().remove(m_savePath);
        m_ownsSavePath = false;
    }
    if (success)
        Q_EMIT DocumentEvents::instance().downloadSaved(finalPath);
    if (m_service)
        Q_EMIT m_service->downloadFinished(m_url, m_fileName, success, finalPath);
    if (m_done && (!m_hasContext || m_context))
        m_done(success, finalPath);
    deleteLater();
}

void DownloadJob::notify(const NotificationRequest& request) {
    Platform::notifier().show(request);
}
