/*
 * Screens, names and packs the files of a solved-assignment upload. checkUploadFiles screens the
 * picked files by their first bytes and reported sizes against kMaxUploadBytes. solvedArchiveName,
 * solvedMetadataBytes and solvedEntryNames give the archive name, the metadata entry and unique
 * entry names. writeSolvedArchive then writes metadata.txt and each PDF with libzip, reading every
 * file again through readPdf against the remaining budget. Finally it restricts the archive to the
 * user.
 */
#include "SolvedArchive.h"

#include "platform/FileNames.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

#include <zip.h>

namespace {

// Both separators go, so "a/b\c" becomes "a_b_c" and a part never adds a directory level.
QString withoutSeparators(QString part) {
    return part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

QString spacesReplaced(QString part) {
    return part.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString zipErrorText(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Adds `bytes` as a DEFLATE entry; the archive keeps its own copy until it is closed.
bool addEntry(zip_t* archive, const QString& name, const QByteArray& bytes, QString* error) {
    void* copy = nullptr;
    // An empty file is passed as a null buffer of length 0, so malloc is never called with zero.
    if (!bytes.isEmpty()) {
        copy = malloc(size_t(bytes.size()));
        if (!copy) {
            *error = QStringLiteral("Out of memory for %1").arg(name);
            return false;
        }
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
    }
    // With the last argument 1, libzip frees `copy` when the source is freed; from here on the
    // buffer belongs to the source.
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
        free(copy);
        *error = zipErrorText(archive);
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A failed zip_file_add leaves the source with the caller, so it is freed here.
        zip_source_free(source);
        *error = QStringLiteral("Could not add %1: %2").arg(name, zipErrorText(archive));
        return false;
    }
    // The entry is already in the archive. On failure the caller discards the whole archive, so
    // nothing half-written is kept.
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0) {
        *error = zipErrorText(archive);
        return false;
    }
    return true;
}

const QByteArray kPdfSignature = "%PDF-";

QString notPdf(const PickedFile& file) {
    return QStringLiteral("%1 is not a PDF file").arg(file.baseName);
}

QString overLimit(const PickedFile& file) {
    return QStringLiteral("%1 is left out: the files may hold at most 50 MB in all").arg(file.baseName);
}

QString unreadable(const PickedFile& file, const QString& why) {
    return QStringLiteral("%1 cannot be read: %2").arg(file.baseName, why);
}

// The file's bytes when it is a PDF of at most `budget` bytes; else nullopt with `refusal` set.
std::optional<QByteArray> readPdf(const PickedFile& picked, qint64 budget, QString* refusal) {
    QFile file(picked.path);
    if (!file.open(QIODevice::ReadOnly)) {
        *refusal = unreadable(picked, file.errorString());
        return std::nullopt;
    }
    // One byte past the budget tells a file that is too large, however its size was reported.
    QByteArray bytes = file.read(budget + 1);
    // A file shorter than five bytes, an empty one included, fails here as not a PDF.
    if (!bytes.startsWith(kPdfSignature)) {
        *refusal = notPdf(picked);
        return std::nullopt;
    }
    // With 10,000,000 bytes of budget left, a 12 MB file yields 10,000,001 bytes here and is
    // refused as over the limit.
    if (bytes.size() > budget) {
        *refusal = overLimit(picked);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

UploadCheck checkUploadFiles(const QList<PickedFile>& files) {
    UploadCheck check;
    qint64 total = 0;
    for (const PickedFile& picked : files) {
        QFile file(picked.path);
        if (!file.open(QIODevice::ReadOnly)) {
            check.refusals.append(unreadable(picked, file.errorString()));
            continue;
        }
        // Only the signature is read here; the size check trusts file.size() until
        // writeSolvedArchive reads the file in full.
        if (file.read(kPdfSignature.size()) != kPdfSignature) {
            check.refusals.append(notPdf(picked));
            continue;
        }
        // Only accepted files count toward the total, so a later, smaller file can still fit. With
        // files of 30, 25 and 15 MB, the first is taken, the second refused (55 MB), and the third
        // taken (45 MB).
        if (total + file.size() > kMaxUploadBytes) {
            check.refusals.append(overLimit(picked));
            continue;
        }
        total += file.size();
        check.accepted.append(picked);
    }
    return check;
}

QString solvedArchiveName(const SolvedSubmission& submission) {
    // Course "Data Structures", semester "2", year "3" and name "my notes" give
    // "Data_Structures_2_3_my_notes.zip". Spaces in the semester and year are kept.
    const QString name = withoutSeparators(spacesReplaced(submission.courseName)) + QLatin1Char('_') +
                         withoutSeparators(submission.semester) + QLatin1Char('_') +
                         withoutSeparators(submission.year) + QLatin1Char('_') +
                         withoutSeparators(spacesReplaced(submission.name)) + QStringLiteral(".zip");
    // libzip writes the archive as "<name>.XXXXXX" first and renames it when done.
    return fittedFileName(name, kMaxFileNameBytes - 7);
}

QString solvedMetadataText(const SolvedSubmission& submission) {
    return QStringLiteral("Course Name: ") + submission.courseName + QStringLiteral("\nSemester: ") +
           submission.semester + QStringLiteral("\nYear: ") + submission.year + QStringLiteral("\nName: ") +
           submission.name + QStringLiteral("\nDescription: ") + submission.description;
}

QByteArray solvedMetadataBytes(const SolvedSubmission& submission) {
    const QString text = solvedMetadataText(submission);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text)
        bytes.append(character.unicode() <= 0xFF ? char(character.unicode()) : '?');
    return bytes;
}

QStringList solvedEntryNames(const QList<PickedFile>& files) {
    // Seeded with the metadata name, so a picked "metadata.txt" becomes "metadata (2).txt".
    QSet<QString> used{QStringLiteral("metadata.txt")};
    QStringList names;
    for (const PickedFile& file : files) {
        QString name = file.baseName;
        if (used.contains(name)) {
            // The extension starts at the last dot, unless that dot is the first character.
            // "hw.pdf" picked twice gives "hw (2).pdf", while ".pdf" becomes ".pdf (2)". The loop
            // keeps counting when "hw (2).pdf" is itself taken.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString stem = dot > 0 ? name.left(dot) : name;
            const QString extension = dot > 0 ? name.mid(dot) : QString();
            for (int copy = 2; used.contains(name); ++copy)
                name = stem + QStringLiteral(" (%1)").arg(copy) + extension;
        }
        used.insert(name);
        names.append(name);
    }
    return names;
}

QString writeSolvedArchive(const QString& archivePath, const QByteArray& metadata, const QList<PickedFile>& files) {
    int errorCode = 0;
    // ZIP_TRUNCATE empties any archive already at this path instead of adding to it.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t zipError;
        // zip_open reports only a code, which is turned into text through a temporary zip_error_t.
        zip_error_init_with_code(&zipError, errorCode);
        QString text =
            QStringLiteral("Could not create %1: %2")
                .arg(QFileInfo(archivePath).fileName(), QString::fromLocal8Bit(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return text;
    }

    QString error;
    // Metadata goes first. The loop condition stops at the first failure, leaving `error` set by
    // whatever failed.
    bool ok = addEntry(archive, QStringLiteral("metadata.txt"), metadata, &error);
    const QStringList entryNames = solvedEntryNames(files);
    qint64 budget = kMaxUploadBytes;
    for (qsizetype i = 0; ok && i < files.size(); ++i) {
        // Checked again as it is read: a file may have changed since it was picked.
        const std::optional<QByteArray> bytes = readPdf(files.at(i), budget, &error);
        ok = bytes && addEntry(archive, entryNames.at(i), *bytes, &error);
        // Only files actually read reduce the budget, so each later file gets what the earlier
        // ones left.
        if (bytes)
            budget -= bytes->size();
    }
    if (!ok) {
        // Discarding frees the handle without writing anything to archivePath.
        zip_discard(archive);
        return error;
    }
    // zip_close does the real writing. When it fails, the handle stays open and must still be
    // discarded.
    if (zip_close(archive) < 0) {
        error = QStringLiteral("Could not write %1: %2").arg(QFileInfo(archivePath).fileName(), zipErrorText(archive));
        zip_discard(archive);
        return error;
    }
    if (!PrivateFiles::restrictToUser(archivePath))
        return QStringLiteral("Could not make %1 private").arg(QFileInfo(archivePath).fileName());
    // An empty string means the archive is written and private.
    return {};
}
