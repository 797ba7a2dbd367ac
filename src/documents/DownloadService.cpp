/*
 * Front end for downloads: each downloadFile call hands the work to a new DownloadJob, and the
 * service later finds its own jobs again only through DownloadJob's static list, matching them by
 * service pointer. The static helpers hold the rules a job relies on: resolveName turns the
 * address and given name into the display and save names, allowedBytes limits the body size, and
 * markAsPartial with isLeftoverPartial tags and recognises the hidden partial files.
 * removeLeftoverPartials uses the same rules to sweep partial files left behind by an earlier run.
 */
#include "documents/DownloadService.h"

#include "documents/DocumentsLog.h"
#include "documents/DownloadJob.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/Notifier.h"
#include "platform/OffThread.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <sys/xattr.h>

DownloadService::DownloadService(QObject* parent)
    : QObject(parent) {}

DownloadService::~DownloadService() = default;

void DownloadService::initialize() {
    Platform::notifier().setClickHandler([](const QString& payload) {
        if (!payload.isEmpty())
            qCInfo(lcDocuments).noquote() << QStringLiteral("Notification tapped with payload: ") + payload;
    });
}

// Nothing keeps the pointer: the job manages its own lifetime and is reached again only through
// DownloadJob::running().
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
    // Trailing slashes are dropped first, so "a/b.pdf/" still checks "b.pdf"; the size guard keeps
    // a lone "/" as it is.
    QString path = name;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // ".." has a dot after its first character, but it names a parent directory, not an extension.
    if (segment == QStringLiteral(".."))
        return false;
    // The test is greater than zero, so a leading dot does not count: ".notes" gets ".pdf"
    // appended, while "a.b" keeps its name.
    return segment.lastIndexOf(QLatin1Char('.')) > 0;
}

} // namespace

DownloadName DownloadService::resolveName(const QString& url, const QString& fileName) {
    DownloadName result;
    QString name = fileName;
    // For an ID-card address the given file name is ignored: the ten characters after the last "="
    // form the name, e.g. "...id=ABCDEFGHIJKL" gives the fixed prefix followed by
    // "ABCDEFGHIJ.pdf".
    if (url.startsWith(idCardPrefix())) {
        const QString id = url.mid(url.lastIndexOf(QLatin1Char('=')) + 1);
        // A short ID leaves name and saveName empty; displayName still comes from fileName so the
        // failure notification has something to show.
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
    // Both slash kinds become "_" so the save name is one segment inside the documents directory;
    // fittedFileName then trims it so that "." plus the name plus kPartialPattern stays within
    // kMaxFileNameBytes.
    saveName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The partial file's name is the longest of the names the download uses.
    result.saveName = fittedFileName(saveName, kMaxFileNameBytes - 1 - int(kPartialPattern.size()));
    return result;
}

QSet<QString> DownloadService::activeSavePaths() {
    return DownloadJob::activeSavePaths();
}

void DownloadService::cancelDownloads() {
    // Copied: a cancelled job leaves the list at once.
    const QList<DownloadJob*> jobs = DownloadJob::running();
    // Only jobs started by this instance are cancelled; downloads from other instances keep
    // running.
    for (DownloadJob* job : jobs)
        if (job->service() == this)
            job->cancel();
}

bool DownloadService::isDownloading() const {
    const QList<DownloadJob*> jobs = DownloadJob::running();
    return std::any_of(jobs.begin(), jobs.end(), [this](DownloadJob* job) { return job->service() == this; });
}

namespace {

// A function-local static shared by all instances; while it is empty, allowedBytes reads the real
// disk.
std::function<qint64(const QString&)>& freeSpaceReading() {
    static std::function<qint64(const QString&)> reading;
    return reading;
}

} // namespace

qint64 DownloadService::allowedBytes(const QString& dir) {
    const auto& reading = freeSpaceReading();
    const qint64 free = reading ? reading(dir) : QStorageInfo(dir).bytesAvailable();
    // The result can be zero or negative when free space is under the margin: 200 MiB free gives
    // 200 − 256 = −56 MiB, while 10 GiB free is capped at 2 GiB.
    return std::min(kMaxDownloadBytes, free - kFreeSpaceMargin);
}

void DownloadService::setFreeSpaceForTesting(std::function<qint64(const QString& dir)> freeSpace) {
    freeSpaceReading() = std::move(freeSpace);
}

bool DownloadService::isLeftoverPartial(const QString& fileName) {
    // "." + save name + "." + six characters QTemporaryFile put in place of XXXXXX + ".part".
    static const QRegularExpression partial(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.part$"));
    return partial.match(fileName).hasMatch();
}

bool DownloadService::markAsPartial(int handle) {
    // Writes the one-byte value "1" that isOurPartial reads back; fsetxattr returns 0 on success.
    return ::fsetxattr(handle, kPartialMark, "1", 1, 0) == 0;
}

namespace {

// Whether a partial download of ours made the file: the name follows the pattern and the file carries the mark.
bool isOurPartial(const QFileInfo& entry) {
    if (!DownloadService::isLeftoverPartial(entry.fileName()))
        return false;
    char mark = 0;
    // lgetxattr does not follow a symbolic link and returns the value's length, so only a one-byte
    // value equal to '1' counts.
    return ::lgetxattr(QFile::encodeName(entry.filePath()).constData(), DownloadService::kPartialMark, &mark, 1) == 1 &&
           mark == '1';
}

} // namespace

void DownloadService::removeLeftoverPartials() {
    const QString dir = Paths::documentsDir();
    if (dir.isEmpty())
        return;
    // A download this process starts meanwhile writes its partial file after this moment: it is left alone.
    const QDateTime sweepStarted = QDateTime::currentDateTimeUtc();
    // The first lambda lists and deletes files; its list of removed names goes to the second
    // lambda, which logs them.
    runOffThread(
        QCoreApplication::instance(),
        [dir, sweepStarted] {
            QStringList removed;
            const QFileInfoList entries =
                QDir(dir).entryInfoList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
            for (const QFileInfo& entry : entries)
                if (entry.lastModified() < sweepStarted && isOurPartial(entry) && QFile::remove(entry.filePath()))
                    removed << entry.fileName();
            return removed;
        },
        [](const QStringList& removed) {
            for (const QString& name : removed)
                qCInfo(lcDocuments).noquote() << QStringLiteral("Removed the partial download ") + name;
        });
}
