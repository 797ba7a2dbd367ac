#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

// Replaces a file atomically through a temporary file named "<path>.saving-XXXXXX", locked while it is
// written. Nothing changes at `path` until commit(); a writer destroyed before it removes its temporary file.
class AtomicFileWriter final {
public:
    explicit AtomicFileWriter(const QString& path);

    // An error text, or empty when the temporary file is ready.
    QString open();
    // Appends to the temporary file; the first failure is kept and returned by commit().
    void write(QByteArrayView bytes);
    // Flushes the file to the disk and renames it over `path`; an error text, or empty on success.
    QString commit();

private:
    QString m_path;
    QTemporaryFile m_temporary;
    QString m_error;
};

// Replaces `path` with `bytes` atomically (see AtomicFileWriter); an error text, or empty on success.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);
// Removes the temporary files of AtomicFileWriter for `path` that no writer holds any more (their writer was
// killed); files of any other name are never touched. Returns how many were removed.
int removeStaleTemporaries(const QString& path);
