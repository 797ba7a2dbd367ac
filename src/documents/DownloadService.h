#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class Notifier;

// Where and under which names a download is saved. Worked out before any
// network traffic, so the rules can be checked on their own.
struct DownloadName {
    QString name;        // the file name after the ID-card and ".pdf" rules (may still hold "%20" or slashes)
    QString saveName;    // one path segment: "%20", "/", "\" and control characters replaced by "_", and short
                         // enough that its partial and final files' names fit the file system
    QString displayName; // shown in the notifications: `name` with "%20" replaced by "_"
    QString error;       // non-empty when no name could be worked out (ID value too short)

    bool isValid() const { return error.isEmpty(); }
};

// Saves files from the web into the documents directory under the program's
// download names and announces progress, completion and failure as desktop
// notifications (channel "download_channel", identifier 0).
//
// Each screen that downloads makes its own instance, usually as its child. A
// download is not owned by the instance: it runs on its own until the file is
// renamed or the failure is reported, even when the instance and the screen
// that started it are gone; the instance only hears about the end while it
// still lives.
//
// A download to a save path that another download (from any instance) is
// still writing is refused with the failure notification; the running one
// finishes undisturbed. A file at the save path itself is never touched.
class DownloadService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadService)
public:
    // Called once per download with whether the file was saved and, when it
    // was, its final full path (ending in kSuffix).
    using Finished = std::function<void(bool success, const QString& finalPath)>;

    static constexpr QStringView kSuffix = u"-tavrin.pdf";
    // The body is written to "." + save name + this (XXXXXX made unique) and
    // renamed to save name + kSuffix once complete, so a failed download
    // leaves no file and never touches one of the same name that it did not make.
    static constexpr QStringView kPartialPattern = u".XXXXXX.part";
    // The extended attribute that marks a partial file as made by a download of ours: the start-up sweep
    // removes only files that carry it, never another program's file that only looks alike.
    static constexpr char kPartialMark[] = "user.tavrin.partial-download";
    static constexpr QStringView kChannelId = u"download_channel";
    static constexpr int kNotificationId = 0;
    // No download is larger than this, and none takes the documents folder's last kFreeSpaceMargin.
    static constexpr qint64 kMaxDownloadBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr qint64 kFreeSpaceMargin = 256LL * 1024 * 1024;

    explicit DownloadService(QObject* parent = nullptr);
    ~DownloadService() override;

    // Sets up the notification facility with the click handler.
    void initialize();

    // Starts downloading `url` into the documents directory under a name made
    // from `fileName`. Returns at once and never fails towards the caller: a
    // failure is logged and notified. `downloadFinished` is emitted at the end.
    void downloadFile(const QString& url, const QString& fileName);
    // The same, and `done` runs at the end while `context` lives.
    void downloadFile(const QString& url, const QString& fileName, QObject* context, Finished done);

    // The naming rules, without touching the disk or the network.
    static DownloadName resolveName(const QString& url, const QString& fileName);
    // Whether a file name is one of the partial files a download writes.
    static bool isLeftoverPartial(const QString& fileName);
    // The address prefix that marks an ID-card download.
    static QString idCardPrefix();

    // Save paths of the downloads running now, in any instance.
    static QSet<QString> activeSavePaths();

    // Ends the downloads this instance started and that still run, each with the cancel notification.
    void cancelDownloads();
    bool isDownloading() const;

    // How many bytes a download into `dir` may write: the cap, or the free space less the margin.
    static qint64 allowedBytes(const QString& dir);
    // Replaces the free-space reading of a folder (tests); an empty function restores the real one.
    static void setFreeSpaceForTesting(std::function<qint64(const QString& dir)> freeSpace);

    // Marks the open file `handle` as a partial download of ours (kPartialMark); false where the file
    // system keeps no extended attributes, and the file is then never swept.
    static bool markAsPartial(int handle);
    // Removes the partial files ("." + name + ".XXXXXX.part", carrying kPartialMark) a download cut off by
    // the end of the process left in the documents directory, last written before this call; runs off the
    // UI thread. Only for a start that holds the single-instance lock, so that no other Tavrin is writing them.
    static void removeLeftoverPartials();

Q_SIGNALS:
    // `url` and `fileName` as passed to downloadFile.
    void downloadFinished(const QString& url, const QString& fileName, bool success, const QString& finalPath);
};
