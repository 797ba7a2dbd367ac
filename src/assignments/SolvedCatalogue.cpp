/*
 * Reads the solved-assignment catalogue file and turns its JSON into nested lists of courses,
 * years, semesters and PDFs. It also provides helpers that locate downloaded PDFs and size the
 * catalogue grids. loadSolvedCatalogue checks the file and hands its bytes to
 * parseSolvedCatalogue, which sets the state the screen switches on. Two small helpers return a
 * typed JSON value or nothing, so each level of the parse can skip an entry that does not fit
 * instead of failing the whole file.
 */
#include "SolvedCatalogue.h"

#include "documents/DownloadService.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace {

// This returns nothing when the key is absent and also when its value is not a string. For
// example, a numeric "name" counts as missing.
std::optional<QString> stringAt(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QJsonArray> arrayAt(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

// An Invalid catalogue always has an empty course list; only its state and error are set.
SolvedCatalogue invalid(const QString& error) {
    SolvedCatalogue catalogue;
    catalogue.state = SolvedCatalogue::State::Invalid;
    catalogue.error = error;
    return catalogue;
}

} // namespace

QString solvedCataloguePath() {
    return Paths::documentsDir() + QStringLiteral("/SolvedAssignments.json");
}

SolvedCatalogue parseSolvedCatalogue(const QByteArray& bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A syntax error is checked before anything else, and its message becomes the catalogue's
    // error.
    if (parseError.error != QJsonParseError::NoError)
        return invalid(parseError.errorString());
    // A top-level array such as [] is Invalid, not Empty.
    if (!document.isObject())
        return invalid(QStringLiteral("not a JSON object"));
    const QJsonObject top = document.object();
    // Only {} gives Empty. Any object with at least one key must then have a "courses" array, so
    // {"foo":1} is Invalid with "no \"courses\" array".
    if (top.isEmpty()) {
        SolvedCatalogue catalogue;
        catalogue.state = SolvedCatalogue::State::Empty;
        return catalogue;
    }
    const std::optional<QJsonArray> courses = arrayAt(top, QStringLiteral("courses"));
    if (!courses)
        return invalid(QStringLiteral("no \"courses\" array"));

    SolvedCatalogue catalogue;
    catalogue.state = SolvedCatalogue::State::Loaded;
    // toObject gives an empty object for a non-object element. A stray number or string therefore
    // has no name and is skipped.
    for (const QJsonValue courseValue : *courses) {
        const QJsonObject courseObject = courseValue.toObject();
        const std::optional<QString> name = stringAt(courseObject, QStringLiteral("name"));
        if (!name)
            continue;
        SolvedCourse course{*name, {}};
        // value_or with an empty array makes a missing or mistyped "years" run zero iterations
        // instead of failing.
        for (const QJsonValue yearValue : arrayAt(courseObject, QStringLiteral("years")).value_or(QJsonArray())) {
            const QJsonObject yearObject = yearValue.toObject();
            const std::optional<QString> label = stringAt(yearObject, QStringLiteral("year"));
            if (!label)
                continue;
            SolvedYear year{*label, {}};
            // A semester is named by its position, so every element counts, whatever it holds.
            for (const QJsonValue semesterValue :
                 arrayAt(yearObject, QStringLiteral("semesters")).value_or(QJsonArray())) {
                // A semester that is not an object, or that has no "pdfs", still gets appended
                // with no PDFs. For example, [1, {"pdfs":[...]}] gives two semesters, and the
                // first one is empty.
                SolvedSemester semester;
                for (const QJsonValue pdfValue :
                     arrayAt(semesterValue.toObject(), QStringLiteral("pdfs")).value_or(QJsonArray())) {
                    const QJsonObject pdfObject = pdfValue.toObject();
                    const std::optional<QString> pdfName = stringAt(pdfObject, QStringLiteral("name"));
                    const std::optional<QString> url = stringAt(pdfObject, QStringLiteral("url"));
                    // Both strings are required. A PDF with a name but a numeric "url" is dropped.
                    if (pdfName && url)
                        semester.pdfs.append(SolvedPdf{*pdfName, *url});
                }
                year.semesters.append(semester);
            }
            course.years.append(year);
        }
        catalogue.courses.append(course);
    }
    return catalogue;
}

SolvedCatalogue loadSolvedCatalogue(const QString& path) {
    QFile file(path);
    // A default-constructed catalogue is Missing, with no courses and no error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return invalid(file.errorString());
    return parseSolvedCatalogue(file.readAll());
}

QString solvedPdfLocalPath(const QString& name) {
    // Same naming as the download service, so the row finds what it saved.
    const DownloadName resolved = DownloadService::resolveName(QString(), name);
    return Paths::documentsDir() + QLatin1Char('/') + resolved.saveName + DownloadService::kSuffix.toString();
}

// Breakpoints in pixels: a width of 599 gives 2 columns, 600 to 1199 give 3, and 1200 or more give
// 4.
int solvedGridColumns(int width) {
    if (width < 600)
        return 2;
    if (width < 1200)
        return 3;
    return 4;
}
