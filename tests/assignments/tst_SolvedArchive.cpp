/*
 * Tests the helpers behind solved-assignment uploads and the solved catalogue: the archive name
 * built from the submission fields, writing the zip, the PDF and size checks, unique entry names,
 * parsing the catalogue JSON, local file names for downloaded PDFs, and the grid's column
 * breakpoints. Uploads go through two stages: checkUploadFiles splits the picked files into
 * accepted ones and refusal messages, then writeSolvedArchive checks again and writes metadata
 * plus the files. writeSolvedArchive returns an empty string on success, or a message naming the
 * refused or unreadable file. Archives are read back separately with libzip through readZip, so
 * the test does not rely on the writer to check itself. Every fixture lives in a QTemporaryDir,
 * which is removed when its test ends.
 */
#include "assignments/SolvedArchive.h"
#include "assignments/SolvedCatalogue.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// One archive entry as read back: its stored name, its uncompressed bytes, its compression method
// code and its uncompressed size, all taken from zip_stat.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    quint16 method = 0;
    quint64 size = 0;
};

// Reads an archive back with libzip, entries in stored order.
QList<ZipEntry> readZip(const QString& path) {
    QList<ZipEntry> entries;
    int error = 0;
    // If the archive cannot be opened, the list comes back empty, and the callers' size and name
    // checks then fail.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer is sized from stat.size, and zip_fread decompresses into it in place.
        ZipEntry entry{QString::fromUtf8(stat.name), QByteArray(qsizetype(stat.size), '\0'), stat.comp_method,
                       stat.size};
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, entry.bytes.data(), stat.size);
        zip_fclose(file);
        entries.append(entry);
    }
    zip_close(archive);
    return entries;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    // Makes the parent folders first. Section 0 to -2 drops the last path segment, so
    // "tmp/one/unit.pdf" gives "tmp/one". The path is returned so calls can nest inside PickedFile
    // initialisers.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(bytes);
    return path;
}

} // namespace

class TestSolvedArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows show the rule. The four fields are joined with underscores and ".zip" is added.
    // Spaces become underscores in course and name, but semester and year keep theirs. Slashes,
    // backslashes and control characters become underscores in every field. The long row works out
    // as 200 + 8 + 36 + 4 = 248 characters: the course stays whole and the name is cut to 36.
    void archiveName_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("semester");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-word names") << "Data Structures"
                                        << "3"
                                        << "2024"
                                        << "Asha Rao"
                                        << "Data_Structures_3_2024_Asha_Rao.zip";
        QTest::newRow("semester and year keep spaces") << "BCA"
                                                       << "Sem 2"
                                                       << "20 24"
                                                       << "Ravi"
                                                       << "BCA_Sem 2_20 24_Ravi.zip";
        QTest::newRow("slash in course") << "../../etc"
                                         << "1"
                                         << "2024"
                                         << "x"
                                         << ".._.._etc_1_2024_x.zip";
        QTest::newRow("backslash in name") << "BCA"
                                           << "1"
                                           << "2024"
                                           << "..\\..\\evil"
                                           << "BCA_1_2024_.._.._evil.zip";
        QTest::newRow("separators in semester and year") << "BCA"
                                                         << "a/b"
                                                         << "c\\d"
                                                         << "n"
                                                         << "BCA_a_b_c_d_n.zip";
        QTest::newRow("control characters") << QStringLiteral("B%1CA").arg(QChar(0)) << "1\n"
                                            << "2024"
                                            << "n\x01"
                                            << "B_CA_1__2024_n_.zip";
        // libzip's temporary "<name>.XXXXXX" must fit in 255 bytes as well.
        QTest::newRow("long fields") << QString(200, QLatin1Char('c')) << "1"
                                     << "2024" << QString(200, QLatin1Char('n'))
                                     << QString(200, QLatin1Char('c')) + "_1_2024_" + QString(36, QLatin1Char('n')) +
                                            ".zip";
    }
    // Covers more than the string: the name must stay one path segment, and writing an archive
    // with no files under it must succeed.
    void archiveName() {
        QFETCH(QString, course);
        QFETCH(QString, semester);
        QFETCH(QString, year);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString archiveName = solvedArchiveName({course, semester, year, name, {}});
        QCOMPARE(archiveName, expected);
        // One segment: the archive lands directly in the temporary directory.
        QTemporaryDir temp;
        const QString path = temp.path() + QLatin1Char('/') + archiveName;
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(temp.path()).absolutePath());
        // And the file system takes it.
        QCOMPARE(writeSolvedArchive(path, "metadata", {}), QString());
        QVERIFY(QFileInfo::exists(path));
    }

    void archiveContents_data() {
        QTest::addColumn<QString>("description");
        QTest::newRow("with description") << "Checked twice";
        QTest::newRow("empty description") << "";
    }
    // The first file is a PDF header followed by 200,000 bytes of 'A', which compresses very well.
    // Its 200,009 bytes divided by 10 give 20,000, so the archive must come in below that to prove
    // the entries were really deflated.
    void archiveContents() {
        QFETCH(QString, description);
        QTemporaryDir temp;
        const QByteArray first = "%PDF-1.4\n" + QByteArray(200000, 'A');
        const QByteArray second = "%PDF-1.4 second";
        const QByteArray third = "%PDF-1.4 third";
        const QList<PickedFile> files{
            {QStringLiteral("unit.pdf"), writeFile(temp.filePath(QStringLiteral("one/unit.pdf")), first)},
            {QStringLiteral("unit.pdf"), writeFile(temp.filePath(QStringLiteral("two/unit.pdf")), second)},
            {QStringLiteral("notes.pdf"), writeFile(temp.filePath(QStringLiteral("notes.pdf")), third)},
        };
        const SolvedSubmission submission{QStringLiteral("Data Structures"), QStringLiteral("3"),
                                          QStringLiteral("2024"), QStringLiteral("Zoë Rao"), description};
        const QString path = temp.filePath(solvedArchiveName(submission));
        // A file already at the target path must be replaced, not added to, because the read-back
        // expects exactly four entries.
        writeFile(path, "an older archive of this name");

        QCOMPARE(writeSolvedArchive(path, solvedMetadataBytes(submission), files), QString());

        const QList<ZipEntry> entries = readZip(path);
        // Expected layout: metadata.txt first, then the picked files in the order given.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).name, QStringLiteral("metadata.txt"));
        const QByteArray metadata = entries.at(0).bytes;
        const QList<QByteArray> lines = metadata.split('\n');
        // Five pieces with no empty sixth one means the lines are joined only between them. The
        // description line is present even when it is empty.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QByteArray("Course Name: Data Structures"));
        QCOMPARE(lines.at(1), QByteArray("Semester: 3"));
        QCOMPARE(lines.at(2), QByteArray("Year: 2024"));
        QCOMPARE(lines.at(3), QByteArray("Name: Zo\xEB Rao")); // Latin-1, one byte per character
        QCOMPARE(lines.at(4), "Description: " + description.toLatin1());
        QVERIFY(!metadata.endsWith('\n'));
        // Compares the stored size with the metadata text's length in characters. This holds only
        // because each character takes one byte.
        QCOMPARE(entries.at(0).size, quint64(solvedMetadataText(submission).size()));

        // Both files of one base name are kept; the second under a name that does not overwrite the first.
        QCOMPARE(entries.at(1).name, QStringLiteral("unit.pdf"));
        QCOMPARE(entries.at(1).bytes, first);
        QCOMPARE(entries.at(2).name, QStringLiteral("unit (2).pdf"));
        QCOMPARE(entries.at(2).bytes, second);
        QCOMPARE(entries.at(3).name, QStringLiteral("notes.pdf"));
        QCOMPARE(entries.at(3).bytes, third);
        // Every entry, metadata included, must use deflate.
        for (const ZipEntry& entry : entries)
            QCOMPARE(entry.method, quint16(ZIP_CM_DEFLATE));
        QVERIFY(QFileInfo(path).size() < first.size() / 10);
        // The archive may be read and written by its owner only. QFile reports both owner and
        // current-user bits, so both pairs are expected.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Only PDFs, at most 50 MB in all, and each refused file named; the sizes are sparse files.
    void uploadTakesOnlyPdfsWithinTheLimit_data() {
        // Each row gives a file's first bytes and total size. A file must start with the PDF
        // signature at byte 0, so a leading space or an empty file is refused. The limit is
        // decimal: 30 MB + 20 MB = 50,000,000 bytes passes exactly. With one more byte, only the
        // file that crosses the limit is refused, and the later 10-byte file is still taken.
        QTest::addColumn<QList<QByteArray>>("heads");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("refusals");
        const qint64 mb = 1'000'000;
        QTest::newRow("two PDFs") << QList<QByteArray>{"%PDF-1.7", "%PDF-1.4"} << QList<qint64>{10, 20}
                                  << QStringList{"0.pdf", "1.pdf"} << QStringList{};
        QTest::newRow("a picture named .pdf") << QList<QByteArray>{"%PDF-1.7", "GIF89a"} << QList<qint64>{10, 10}
                                              << QStringList{"0.pdf"} << QStringList{"1.pdf is not a PDF file"};
        QTest::newRow("signature not at the start") << QList<QByteArray>{" %PDF-1.7"} << QList<qint64>{10}
                                                    << QStringList{} << QStringList{"0.pdf is not a PDF file"};
        QTest::newRow("empty file") << QList<QByteArray>{""} << QList<qint64>{0} << QStringList{}
                                    << QStringList{"0.pdf is not a PDF file"};
        QTest::newRow("exactly 50 MB") << QList<QByteArray>{"%PDF-", "%PDF-"} << QList<qint64>{30 * mb, 20 * mb}
                                       << QStringList{"0.pdf", "1.pdf"} << QStringList{};
        QTest::newRow("one byte over, a later one fits")
            << QList<QByteArray>{"%PDF-", "%PDF-", "%PDF-"} << QList<qint64>{30 * mb, 20 * mb + 1, 10}
            << QStringList{"0.pdf", "2.pdf"}
            << QStringList{"1.pdf is left out: the files may hold at most 50 MB in all"};
    }
    void uploadTakesOnlyPdfsWithinTheLimit() {
        QFETCH(QList<QByteArray>, heads);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, refusals);
        QTemporaryDir temp;
        QList<PickedFile> files;
        for (qsizetype i = 0; i < heads.size(); ++i) {
            const QString name = QStringLiteral("%1.pdf").arg(i);
            QFile file(writeFile(temp.filePath(name), heads.at(i)));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // resize sets the size without writing data. qMax keeps the head whole when the listed
            // size is smaller; "%PDF-1.7" is 8 bytes, so with a size of 10 it grows by 2.
            QVERIFY(file.resize(qMax(sizes.at(i), qint64(heads.at(i).size()))));
            files.append({name, file.fileName()});
        }
        const UploadCheck check = checkUploadFiles(files);
        QStringList names;
        // Only base names of the accepted files are compared, in the order checkUploadFiles
        // returns them.
        for (const PickedFile& file : check.accepted)
            names << file.baseName;
        QCOMPARE(names, accepted);
        QCOMPARE(check.refusals, refusals);
    }

    // A file that changed after it was picked is refused by the archive itself, which is then not written.
    void theArchiveRefusesWhatIsNoLongerAPdf_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal");
        // Both rows pass a check at pick time and fail at write time, so writeSolvedArchive must
        // repeat the PDF check and the size check itself. It must give the same refusal text as
        // checkUploadFiles.
        QTest::newRow("no longer a PDF") << QByteArray("PK\x03\x04") << qint64(10)
                                         << QStringLiteral("a.pdf is not a PDF file");
        QTest::newRow("grown past the limit")
            << QByteArray("%PDF-") << kMaxUploadBytes + 1
            << QStringLiteral("a.pdf is left out: the files may hold at most 50 MB in all");
    }
    void theArchiveRefusesWhatIsNoLongerAPdf() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        QTemporaryDir temp;
        QFile file(writeFile(temp.filePath(QStringLiteral("a.pdf")), head));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Grows the file after writing its head. In the second row this gives kMaxUploadBytes + 1
        // bytes, without writing that much data.
        QVERIFY(file.resize(size));
        const QString path = temp.filePath(QStringLiteral("a.zip"));
        QCOMPARE(writeSolvedArchive(path, "m", {{QStringLiteral("a.pdf"), file.fileName()}}), refusal);
        QVERIFY(!QFile::exists(path));
    }

    // A worked trace. The second a.pdf gets " (2)" before its extension. The picked "a (2).pdf"
    // then clashes with that and gets its own suffix, "a (2) (2).pdf". metadata.txt is already
    // taken by the metadata entry, so the picked one becomes "metadata (2).txt". A name with no
    // extension gets the suffix at the end.
    void entryNamesNeverRepeat() {
        const QStringList names = solvedEntryNames({{QStringLiteral("a.pdf"), {}},
                                                    {QStringLiteral("a.pdf"), {}},
                                                    {QStringLiteral("a (2).pdf"), {}},
                                                    {QStringLiteral("metadata.txt"), {}},
                                                    {QStringLiteral("README"), {}},
                                                    {QStringLiteral("README"), {}}});
        QCOMPARE(names, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("a (2).pdf"),
                                     QStringLiteral("a (2) (2).pdf"), QStringLiteral("metadata (2).txt"),
                                     QStringLiteral("README"), QStringLiteral("README (2)")}));
    }

    // The picked path was never created, so writing fails with a message that contains the file's
    // name, and no partial archive is left at the target path.
    void unreadablePdfFailsAndLeavesNoArchive() {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("a.zip"));
        const QString error =
            writeSolvedArchive(path, "m", {{QStringLiteral("gone.pdf"), temp.filePath(QStringLiteral("gone.pdf"))}});
        QVERIFY(error.contains(QStringLiteral("gone.pdf")));
        QVERIFY(!QFile::exists(path));
    }

    // The top-level shape decides the state. {} is Empty. An object whose courses is an array,
    // even an empty one, is Loaded. An array, bad JSON, courses that is not an array, or an object
    // without courses is Invalid. Below the top level, odd entries are tolerated and the course
    // still counts.
    void catalogueShapes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("courses");
        using S = SolvedCatalogue::State;
        QTest::newRow("empty object") << QByteArray("{}") << int(S::Empty) << 0;
        QTest::newRow("array at the top") << QByteArray("[]") << int(S::Invalid) << 0;
        QTest::newRow("empty courses") << QByteArray("{\"courses\": []}") << int(S::Loaded) << 0;
        QTest::newRow("not JSON") << QByteArray("{courses") << int(S::Invalid) << 0;
        QTest::newRow("courses not an array") << QByteArray("{\"courses\": {}}") << int(S::Invalid) << 0;
        QTest::newRow("object without courses") << QByteArray("{\"other\": 1}") << int(S::Invalid) << 0;
        // Below the top level an odd entry hides nothing else: the course is still listed.
        QTest::newRow("year without semesters")
            << QByteArray("{\"courses\": [{\"name\": \"BCA\", \"years\": [{\"year\": \"2024\"}]}]}") << int(S::Loaded)
            << 1;
        QTest::newRow("pdf url not a string")
            << QByteArray("{\"courses\": [{\"name\": \"BCA\", \"years\": [{\"year\": \"2024\", \"semesters\": "
                          "[{\"pdfs\": [{\"name\": \"a\", \"url\": 3}]}]}]}]}")
            << int(S::Loaded) << 1;
        QTest::newRow("full, extra keys ignored")
            << QByteArray("{\"v\": 2, \"courses\": [{\"name\": \"BCA\", \"x\": 1, \"years\": [{\"year\": \"2024\", "
                          "\"semesters\": [{\"pdfs\": [{\"name\": \"a\", \"url\": \"http://h/a.pdf\"}]}, {\"pdfs\": "
                          "[]}]}]}, {\"name\": \"MCA\", \"years\": []}]}")
            << int(S::Loaded) << 2;
    }
    void catalogueShapes() {
        QFETCH(QByteArray, json);
        QFETCH(int, state);
        QFETCH(int, courses);
        const SolvedCatalogue catalogue = parseSolvedCatalogue(json);
        QCOMPARE(int(catalogue.state), state);
        QCOMPARE(catalogue.courses.size(), courses);
        // The error text is present exactly when the state is Invalid.
        QCOMPARE(catalogue.error.isEmpty(), catalogue.state != SolvedCatalogue::State::Invalid);
        // Only the full row has two courses. Its first year keeps both semesters, including the
        // one whose pdfs list is empty.
        if (courses == 2) {
            const SolvedYear& year = catalogue.courses.at(0).years.at(0);
            QCOMPARE(year.year, QStringLiteral("2024"));
            QCOMPARE(year.semesters.size(), 2);
            QCOMPARE(year.semesters.at(0).pdfs.at(0).url, QStringLiteral("http://h/a.pdf"));
        }
    }

    // The rows show the rule. "%20" and "/" each become one underscore, and a fixed suffix ending
    // in .pdf is added to the whole name, even when the name already ends in .pdf.
    void localPdfNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("no extension") << "Unit 1"
                                      << "Unit 1.pdf-tavrin.pdf";
        QTest::newRow("with extension") << "Unit 1.pdf"
                                        << "Unit 1.pdf-tavrin.pdf";
        QTest::newRow("encoded space") << "a%20b.pdf"
                                       << "a_b.pdf-tavrin.pdf";
        QTest::newRow("slash") << "Unit 1/2.pdf"
                               << "Unit 1_2.pdf-tavrin.pdf";
    }
    void localPdfNames() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir documents;
        // Points the documents folder at a temporary folder, then clears the override with an
        // empty path afterwards.
        Paths::setDocumentsDirForTesting(documents.path());
        QCOMPARE(solvedPdfLocalPath(name), documents.path() + QLatin1Char('/') + file);
        Paths::setDocumentsDirForTesting(QString());
    }

    // The rows sit on each side of each edge: 599 gives 2 columns, 600 and 1199 give 3, and 1200
    // gives 4.
    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599 << 2;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("1199") << 1199 << 3;
        QTest::newRow("1200") << 1200 << 4;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(solvedGridColumns(width), columns);
    }
};

// Nothing here shows a widget, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestSolvedArchive)
#include "tst_SolvedArchive.moc"
