#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// The most PDF one upload may hold, all files together (the Bot API takes documents up to 50 MB).
inline constexpr qint64 kMaxUploadBytes = 50'000'000;

// The picked files an upload takes, in order, and a line for each one it refuses: a file that does not
// start with "%PDF-", one that cannot be read, and every file that would take the total over
// kMaxUploadBytes. Reads only the first bytes of each file; safe to run on a worker thread.
struct UploadCheck {
    QList<PickedFile> accepted;
    QStringList refusals;
};
UploadCheck checkUploadFiles(const QList<PickedFile>& files);

// Writes the archive to `archivePath` (replacing any file there), readable by the user alone:
// "metadata.txt" first, then every file by its entry name, all DEFLATE-compressed. A file that is no
// PDF by then, or a total over kMaxUploadBytes, fails the archive with its refusal. Safe to run on a
// worker thread. Returns an empty string on success, else what failed.
QString writeSolvedArchive(const QString& archivePath, const QByteArray& metadata, const QList<PickedFile>& files);
