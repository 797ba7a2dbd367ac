#pragma once

#include <QList>
#include <QString>

// One PDF picked for an upload.
struct PickedFile {
    QString baseName;
    QString path;
};

// What the student typed into the upload form.
struct SolvedSubmission {
    QString courseName;
    QString semester;
    QString year;
    QString name;
    QString description;
};

// "<course>_<semester>_<year>_<name>.zip", spaces in the course and the
// student's name as "_". Slashes and backslashes in every part become "_" as
// well, so the name is always one path segment and the archive cannot land
// outside the temporary directory. Control characters become "_" and a name
// too long for the file system is shortened, keeping ".zip".
QString solvedArchiveName(const SolvedSubmission& submission);

// The five lines of "metadata.txt", without a final line feed.
QString solvedMetadataText(const SolvedSubmission& submission);

// "metadata.txt" as stored: one byte per character (ISO-8859-1); characters
// outside it are written as "?".
QByteArray solvedMetadataBytes(const SolvedSubmission& submission);

// Entry names for the picked files, in order. A base name already used (by
// "metadata.txt" or an earlier file) gets " (2)", " (3)"... before its
// extension, because a ZIP with two entries of one name loses one of them on
// extraction.
QStringList solvedEntryNames(const QList<PickedFile>& files);

// Writes the archive to `archivePath` (replacing any file there): "metadata.txt"
// first, then every file by its entry name, all DEFLATE-compressed. Safe to run
// on a worker thread. Returns an empty string on success, else what failed.
QString writeSolvedArchive(const QString& archivePath, const QByteArray& metadata, const QList<PickedFile>& files);
