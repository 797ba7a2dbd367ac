#pragma once

#include "cloud/FirestoreClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// The client's offline copy of a Firestore read: the documents of the last successful read, kept in a file of
// the application's data folder so that the read can still answer when the server cannot be reached, as the
// store's own clients do. The file is replaced atomically. Disk work runs on one worker thread in the order it
// was asked for, so a read sees every copy kept before it; callbacks run on the UI thread while their context
// lives.
class OfflineCopy final {
public:
    using ReadDone = std::function<void(const std::optional<QList<CloudDocument>>& documents)>;

    // `fileName` names the copy inside the data folder.
    explicit OfflineCopy(QString fileName);

    QString filePath() const;
    // Keeps `documents` (in their order) as the copy, in place of the one before.
    void keep(const QList<CloudDocument>& documents) const;
    // The kept documents; nullopt when there is no copy or it cannot be read.
    void read(QObject* context, ReadDone done) const;

    static QByteArray serialize(const QList<CloudDocument>& documents);
    static std::optional<QList<CloudDocument>> parse(const QByteArray& bytes);

private:
    QString m_fileName;
};
