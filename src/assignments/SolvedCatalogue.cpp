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
    if (parseError.error != QJsonParseError::NoError)
        return invalid(parseError.errorString());
    if (!document.isObject())
        return invalid(QStringLiteral("not a JSON object"));
    const QJsonObject top = document.object();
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
    for (qsizetype c = 0; c < courses->size(); ++c) {
        const QJsonObject courseObject = courses->at(c).toObject();
        const std::optional<QString> name = stringAt(courseObject, QStringLiteral("name"));
        const std::optional<QJsonArray> years = arrayAt(courseObject, QStringLiteral("years"));
        if (!name || !years)
            return invalid(QStringLiteral("course %1 needs a \"name\" and a \"years\" array").arg(c + 1));
        SolvedCourse course{*name, {}};
        for (qsizetype y = 0; y < years->size(); ++y) {
            const QJsonObject yearObject = years->at(y).toObject();
            const std::optional<QString> label = stringAt(yearObject, QStringLiteral("year"));
            const std::optional<QJsonArray> semesters = arrayAt(yearObject, QStringLiteral("semesters"));
            if (!label || !semesters)
                return invalid(
                    QStringLiteral("%1, year %2 needs a \"year\" and a \"semesters\" array").arg(*name).arg(y + 1));
            SolvedYear year{*label, {}};
            for (qsizetype s = 0; s < semesters->size(); ++s) {
                const std::optional<QJsonArray> pdfs = arrayAt(semesters->at(s).toObject(), QStringLiteral("pdfs"));
                if (!pdfs)
                    return invalid(
                        QStringLiteral("%1, %2, semester %3 needs a \"pdfs\" array").arg(*name, *label).arg(s + 1));
                SolvedSemester semester;
                for (qsizetype p = 0; p < pdfs->size(); ++p) {
                    const QJsonObject pdfObject = pdfs->at(p).toObject();
                    const std::optional<QString> pdfName = stringAt(pdfObject, QStringLiteral("name"));
                    const std::optional<QString> url = stringAt(pdfObject, QStringLiteral("url"));
                    if (!pdfName || !url)
                        return invalid(QStringLiteral("%1, %2, semester %3, PDF %4 needs a \"name\" and a \"url\"")
                                           .arg(*name, *label)
                                           .arg(s + 1)
                                           .arg(p + 1));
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

int solvedGridColumns(int width) {
    if (width < 600)
        return 2;
    if (width < 1200)
        return 3;
    return 4;
}
