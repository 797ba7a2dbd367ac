#include "documents/DownloadService.h"

#include "documents/DocumentsLog.h"
#include "documents/DownloadJob.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/Notifier.h"
#include "platform/Settings.h"

#include <QCoreApplication>

DownloadService::DownloadService(QObject* parent)
    : QObject(parent) {}

DownloadService::~DownloadService() = default;

void DownloadService::initialize() {
    Platform::notifier().setClickHandler([](const QString& payload) {
        if (!payload.isEmpty())
            qCInfo(lcDocuments).noquote() << QStringLiteral("Notification tapped with payload: ") + payload;
    });
}

void DownloadService::downloadFile(const QString& url, const QString& fileName) {
    (new DownloadJob(url, fileName, this, nullptr, {}))->start();
}

void DownloadService::downloadFile(const QString& url, const QString& fileName, QObject* context, Finished done) {
    (new DownloadJob(url, fileName, this, context, std::move(done)))->start();
}

QString DownloadService::idCardPrefix() {
    return Settings::address(QStringLiteral("university.admission_portal"), QStringLiteral("/index.php/darnu/id?id="));
}

namespace {

// Whether the last path segment has an extension: a "." after its first character.
bool hasExtension(const QString& name) {
    QString path = name;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (segment == QStringLiteral(".."))
        return false;
    return segment.lastIndexOf(QLatin1Char('.')) > 0;
}

} // namespace

DownloadName DownloadService::resolveName(const QString& url, const QString& fileName) {
    DownloadName result;
    QString name = fileName;
    if (url.startsWith(idCardPrefix())) {
        const QString id = url.mid(url.lastIndexOf(QLatin1Char('=')) + 1);
        if (id.size() < 10) {
            result.displayName = QString(fileName).replace(QStringLiteral("%20"), QStringLiteral("_"));
            result.error = QStringLiteral("ID value \"%1\" is shorter than ten characters").arg(id);
            return result;
        }
        name = QStringLiteral("DARNU_ID_") + id.left(10) + QStringLiteral(".pdf");
    } else if (!hasExtension(name)) {
        name += QStringLiteral(".pdf");
    }
    result.name = name;
    result.displayName = QString(name).replace(QStringLiteral("%20"), QStringLiteral("_"));
    QString saveName = result.displayName;
    saveName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The partial file's name is the longest of the names the download uses.
    result.saveName = fittedFileName(saveName, kMaxFileNameBytes - 1 - int(kPartialPattern.size()));
    return result;
}

QSet<QString> DownloadService::activeSavePaths() {
    return DownloadJob::activeSavePaths();
}
