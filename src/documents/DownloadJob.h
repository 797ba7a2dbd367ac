#pragma once

#include "documents/DownloadService.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkReply;
struct NotificationRequest;

// One download from the call of downloadFile to its end. Lives on its own
// (a child of the application) so it outlives the screen and the service
// instance that started it; deletes itself when done.
class DownloadJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadJob)
public:
    DownloadJob(const QString& url, const QString& fileName, DownloadService* service, QObject* context,
                DownloadService::Finished done);
    ~DownloadJob() override;

    void start();
    // Stops the download, removes its partial file and shows the cancel notification.
    void cancel();
    DownloadService* service() const { return m_service; }

    // Save paths being written now, across all instances.
    static QSet<QString>& activeSavePaths();
    // The downloads that have not ended, across all instances.
    static QList<DownloadJob*> running();

private:
    void probe();
    void probeAnswered(QNetworkReply* reply);
    void download(const QUrl& address);
    void progress(qint64 received, qint64 total);
    void complete();
    void discardPartial();
    void fail(const QString& error);
    void end(bool success, const QString& finalPath);
    void notify(const NotificationRequest& request);

    QString m_url;
    QString m_fileName;
    QPointer<DownloadService> m_service;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    DownloadService::Finished m_done;

    DownloadName m_name;
    QString m_savePath;
    bool m_ownsSavePath = false;     // registered in activeSavePaths
    QString m_partialPath;           // our own file receiving the body; empty when there is none
    qint64 m_allowed = 0;            // how many bytes the body may have (the cap or the free space)
    QPointer<QNetworkReply> m_reply; // the probe or the download, while it runs
    int m_lastPercent = -1;
    bool m_ended = false;
};
