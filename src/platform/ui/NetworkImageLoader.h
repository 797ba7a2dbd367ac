#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// Fetches a picture through the disk image cache that outlives the program:
// from the cache on the next turn of the event loop, else from the network
// (and keeps it there). Exactly one of loaded() or failed() follows each load(),
// unless a later load() or cancel() dropped it first.
class NetworkImageLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImageLoader)
public:
    explicit NetworkImageLoader(QObject* parent = nullptr);

    // Starts loading `url`; a load still running for an earlier address is dropped.
    void load(const QUrl& url);
    void cancel();

    // Where the image of `url` is kept on disk.
    static QString cachePath(const QUrl& url);

Q_SIGNALS:
    void loaded(const QImage& image);
    void failed(const QString& error);

private:
    void loadFromCacheOrNetwork();
    void fetch();
    void finish(const QString& error, const QImage& image = {});

    QUrl m_url;
    // Owns the running request; deleting it cancels the request and its callback.
    QPointer<QObject> m_request;
};
