/*
 * Checks the materials parsers and helpers one by one, with no event loop or network:
 * course-catalogue JSON, the catalogue grid's column count and cell aspect, link entries read from
 * repository HTML fixtures, entry filtering, PDF and date extraction, turning an HTTP response
 * into a decoded page, and the course-request message text. Fixtures are read from the
 * TAVRIN_TEST_DATA directory, and relative links are checked against the fixed base address.
 */
#include "materials/CourseCatalogue.h"
#include "materials/CourseRequest.h"
#include "materials/RepositoryPage.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray fixture(const QString& name) {
    // A missing fixture stops the whole run with qFatal, so a test never goes on to parse an empty
    // body instead.
    QFile file(QStringLiteral(TAVRIN_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Base address the parsers join relative hrefs onto; the expected entries are built from it.
const QString base = QStringLiteral("https://repo.test");

} // namespace

class TestMaterialsParsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueFixture() {
        QString error;
        const std::optional<CourseCatalogue> catalogue =
            parseCourseCatalogue(fixture(QStringLiteral("catalogue.json")), &error);
        QVERIFY2(catalogue, qPrintable(error));
        // Types keep the catalogue's order; "Certificate" is listed even though it has no courses.
        QCOMPARE(catalogue->types(), QStringList({QStringLiteral("Bachelor"), QStringLiteral("Master"),
                                                  QStringLiteral("Diploma"), QStringLiteral("Certificate")}));
        QCOMPARE(catalogue->coursesOf(QStringLiteral("Bachelor")).size(), 3);
        // Names stay as the catalogue holds them; the list trims only for display.
        QCOMPARE(catalogue->coursesOf(QStringLiteral("Bachelor")).first(),
                 (Course{QStringLiteral("  Bachelor of Arts (BAG)  "), QStringLiteral("/programmes/bag")}));
        QVERIFY(catalogue->coursesOf(QStringLiteral("Certificate")).isEmpty());
        QVERIFY(!catalogue->showsEmptyPicture());
    }

    void catalogueShapes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("emptyPicture");
        QTest::addColumn<int>("cards");
        // The picture column expects the empty picture only when there are neither types nor
        // courses; cards is the number of types, and a type with no courses still counts.
        QTest::newRow("empty object") << QByteArray("{}") << true << true << 0;
        QTest::newRow("empty courseTypes") << QByteArray(R"({"courseTypes": [], "courses": {}})") << true << true << 0;
        QTest::newRow("no courseTypes") << QByteArray(R"({"courses": {"A": []}})") << true << false << 0;
        QTest::newRow("type without courses") << QByteArray(R"({"courseTypes": ["A"]})") << true << false << 1;
        QTest::newRow("array") << QByteArray("[1, 2]") << false << false << 0;
        QTest::newRow("not json") << QByteArray("<html>404</html>") << false << false << 0;
        QTest::newRow("courseTypes not strings") << QByteArray(R"({"courseTypes": [1]})") << false << false << 0;
        // Deep enough to run the parser out of stack if nesting were not bounded.
        QTest::newRow("nested too deep") << R"({"courses":{},"x":)" + QByteArray(200000, '[') +
                                                QByteArray(200000, ']') + R"(,"courseTypes":[]})"
                                         << false << false << 0;
        QTest::newRow("nested within bounds")
            << R"({"courses":{},"x":)" + QByteArray(60, '[') + QByteArray(60, ']') + R"(,"courseTypes":["A"]})" << true
            << false << 1;
    }

    void catalogueShapes() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, emptyPicture);
        QFETCH(int, cards);
        QString error;
        const std::optional<CourseCatalogue> catalogue = parseCourseCatalogue(json, &error);
        QCOMPARE(bool(catalogue), decodes);
        if (!decodes) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(catalogue->showsEmptyPicture(), emptyPicture);
        QCOMPARE(catalogue->types().size(), cards);
    }

    void catalogueGeometry_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("aspect");
        // Each pair of rows straddles one boundary: above 1200 gives 6 columns, above 900 gives 5,
        // above 600 gives 4, above 400 gives 3, and 400 gives 2; the cell aspect is 4:3 above 600
        // and square at 600 and below.
        QTest::newRow("1201") << 1201 << 6 << 4.0 / 3.0;
        QTest::newRow("1200") << 1200 << 5 << 4.0 / 3.0;
        QTest::newRow("901") << 901 << 5 << 4.0 / 3.0;
        QTest::newRow("900") << 900 << 4 << 4.0 / 3.0;
        QTest::newRow("601") << 601 << 4 << 4.0 / 3.0;
        QTest::newRow("600") << 600 << 3 << 1.0;
        QTest::newRow("401") << 401 << 3 << 1.0;
        QTest::newRow("400") << 400 << 2 << 1.0;
    }

    void catalogueGeometry() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(qreal, aspect);
        QCOMPARE(catalogueColumns(width), columns);
        QCOMPARE(catalogueCellAspect(width), aspect);
    }

    void headingEntries() {
        const QList<LinkEntry> entries =
            parseHeadingEntries(HtmlDocument::parse(fixture(QStringLiteral("semesters.html"))), base);
        const QList<LinkEntry> expected = {
            {QStringLiteral("Semester-1"), base + QStringLiteral("/handle/123/1")},
            {QStringLiteral("Semester-2"), base + QStringLiteral("/handle/123/2")},
            // A heading without a link still counts.
            {QString(), base},
            // The first link decides, even without an href.
            {QStringLiteral("Unit without address"), base},
            // Joined as written: no "/" added, nothing resolved.
            {QStringLiteral("Semester-3 UNIT Review"), base + QStringLiteral("?page=2&x=1")},
        };
        QCOMPARE(entries, expected);
        // A page with no headings yields an empty list rather than an error.
        QVERIFY(parseHeadingEntries(HtmlDocument::parse(QStringLiteral("<p>nothing</p>")), base).isEmpty());
    }

    void topicEntries_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QList<LinkEntry>>("expected");
        // The topic table yields one entry per linked row, with an empty title and the bare base
        // address for a row that has no link; titles keep their case.
        QTest::newRow("table")
            << QStringLiteral("topics.html")
            << QList<LinkEntry>{{QStringLiteral("Unit-1 Introduction to C"), base + QStringLiteral("/handle/123/45")},
                                {QString(), base},
                                {QStringLiteral("unit-2 Pointers"), base + QStringLiteral("/handle/123/46")}};
        // A table with a single row and a page with no topic table both give no entries.
        QTest::newRow("single row") << QStringLiteral("topics-single-row.html") << QList<LinkEntry>{};
        QTest::newRow("no table") << QStringLiteral("semesters.html") << QList<LinkEntry>{};
    }

    void topicEntries() {
        QFETCH(QString, page);
        QFETCH(QList<LinkEntry>, expected);
        QCOMPARE(parseTopicEntries(HtmlDocument::parse(fixture(page)), base), expected);
    }

    void filterIsCaseBlindAndKeepsOrder() {
        const QList<LinkEntry> all = {{QStringLiteral("Unit-1"), QStringLiteral("a")},
                                      {QStringLiteral("Block"), QStringLiteral("b")},
                                      {QStringLiteral("review unit"), QStringLiteral("c")}};
        // Matching ignores case ("UNIT" finds "Unit-1" and "review unit"), keeps the original
        // order, and an empty filter returns every entry.
        QCOMPARE(filterEntries(all, QStringLiteral("UNIT")), (QList<LinkEntry>{all[0], all[2]}));
        QCOMPARE(filterEntries(all, QString()), all);
        QVERIFY(filterEntries(all, QStringLiteral("zzz")).isEmpty());
    }

    void fileData() {
        const FileData full = parseFileData(HtmlDocument::parse(fixture(QStringLiteral("topic.html"))));
        // Values are exactly the text held in the fixture; date and PDF address are separate
        // optionals, so a page can have one without the other.
        QCOMPARE(full.pdfUrl, std::optional<QString>(QStringLiteral("PDFURL")));
        QCOMPARE(full.date, std::optional<QString>(QStringLiteral("2019-03-14")));
        const FileData noDate = parseFileData(HtmlDocument::parse(fixture(QStringLiteral("topic-nodate.html"))));
        QVERIFY(noDate.pdfUrl);
        QVERIFY(!noDate.date);
        const FileData none = parseFileData(HtmlDocument::parse(fixture(QStringLiteral("topic-nopdf.html"))));
        QVERIFY(!none.pdfUrl);
    }

    void pageReading_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("error");
        // Each row builds an HttpResponse by hand: status 0 with an error text stands for no
        // answer at all, and the Content-Type header is added only when the column is non-empty.
        QTest::newRow("ok") << 200 << QString() << QByteArray("text/html") << QByteArray("<a>x</a>") << true
                            << QString();
        // For an HTTP error status the caller's own message is reported, not the status.
        QTest::newRow("404") << 404 << QString() << QByteArray("text/html") << QByteArray() << false
                             << QStringLiteral("Failed to load semesters");
        QTest::newRow("no answer") << 0 << QStringLiteral("Connection refused") << QByteArray() << QByteArray() << false
                                   << QStringLiteral("Connection refused");
        // Bytes 0xFF 0xFE are not valid UTF-8, so a page that declares utf-8 must fail, and the
        // message quotes the declared Content-Type.
        QTest::newRow("bad utf-8") << 200 << QString() << QByteArray("text/html; charset=utf-8")
                                   << QByteArray("\xff\xfe") << false
                                   << QStringLiteral(
                                          "The page is not valid text in its declared charset (Content-Type: "
                                          "text/html; charset=utf-8)");
    }

    void pageReading() {
        QFETCH(int, status);
        QFETCH(QString, errorText);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, loaded);
        QFETCH(QString, error);
        HttpResponse response;
        response.status = status;
        response.errorText = errorText;
        response.body = body;
        if (!contentType.isEmpty())
            response.headers.append({QByteArray("Content-Type"), contentType});
        const RepositoryPage page = readRepositoryPage(response, QStringLiteral("Failed to load semesters"));
        QCOMPARE(page.loaded, loaded);
        QCOMPARE(page.error, error);
    }

    void latin1PageDecoded() {
        HttpResponse response;
        response.status = 200;
        response.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=ISO-8859-1")});
        // Byte 0xE9 is é in ISO-8859-1, so the title reads "Café" only if the page is decoded with
        // the charset named in the header.
        response.body = QByteArray("<h4 class=\"list-group-item-heading\"><a href=\"/x\">Caf\xe9</a></h4>");
        const RepositoryPage page = readRepositoryPage(response, QString());
        QVERIFY(page.loaded);
        QCOMPARE(parseHeadingEntries(page.document, base).first().title, QStringLiteral("Caf\u00e9"));
    }

    void requestMessage_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // Every field is trimmed before it goes into the message, and an e-mail of only spaces
        // becomes "Not provided".
        QTest::newRow("all") << QStringLiteral(" MCA ") << QStringLiteral("Asha ") << QStringLiteral(" a@b.in ")
                             << QStringLiteral(
                                    "New course request:\nCourse Name: MCA\nRequested by: Asha\nEmail: a@b.in\n");
        QTest::newRow("blank e-mail")
            << QStringLiteral("BCA") << QStringLiteral("Ravi") << QStringLiteral("   ")
            << QStringLiteral("New course request:\nCourse Name: BCA\nRequested by: Ravi\nEmail: Not provided\n");
    }

    void requestMessage() {
        QFETCH(QString, course);
        QFETCH(QString, student);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(courseRequestMessage(course, student, email), expected);
    }
};

// The tests build no widgets, so a test main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestMaterialsParsers)
#include "tst_MaterialsParsers.moc"
