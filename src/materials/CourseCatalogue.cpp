/*
 * Parses the course catalogue JSON into course types and per-type course lists, and gives the
 * grid's column count and cell shape for a width. The types are checked strictly, while the
 * courses are read leniently.
 */
#include "CourseCatalogue.h"

#include "platform/BoundedJson.h"

using Json = nlohmann::ordered_json;

namespace {

QString jsonString(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

std::optional<CourseCatalogue> parseCourseCatalogue(const QByteArray& json, QString* error) {
    Json document;
    try {
        document = parseBoundedJson(std::string_view(json.constData(), size_t(json.size())));
    } catch (const Json::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
    if (!document.is_object()) {
        *error = QStringLiteral("The catalogue is not a JSON object");
        return std::nullopt;
    }

    CourseCatalogue catalogue;
    // Records whether the object had any keys at all, even keys not read below.
    catalogue.hasMembers = !document.empty();
    if (const auto types = document.find("courseTypes"); types != document.end()) {
        if (!types->is_array()) {
            *error = QStringLiteral("\"courseTypes\" is not an array");
            return std::nullopt;
        }
        QStringList list;
        for (const Json& type : *types) {
            // One bad type rejects the whole catalogue, unlike a bad course below, which is only
            // skipped.
            if (!type.is_string()) {
                *error = QStringLiteral("\"courseTypes\" holds a value that is not a string");
                return std::nullopt;
            }
            list.append(jsonString(type));
        }
        catalogue.courseTypes = list;
    }
    if (const auto courses = document.find("courses"); courses != document.end() && courses->is_object()) {
        for (auto member = courses->begin(); member != courses->end(); ++member) {
            if (!member.value().is_array())
                continue;
            QList<Course> list;
            for (const Json& course : member.value()) {
                if (!course.is_object())
                    continue;
                // A missing or non-string name or url becomes an empty string; the course is still
                // listed.
                list.append({jsonString(course.value("name", Json())), jsonString(course.value("url", Json()))});
            }
            catalogue.courses.insert(QString::fromStdString(member.key()), list);
        }
    }
    return catalogue;
}

// Width in px to columns: 1000 gives 5, 601 gives 4, and 400 or less gives 2.
int catalogueColumns(int width) {
    if (width > 1200)
        return 6;
    if (width > 900)
        return 5;
    if (width > 600)
        return 4;
    if (width > 400)
        return 3;
    return 2;
}

qreal catalogueCellAspect(int width) {
    // Cells in grids wider than 600 px are wider than tall (4:3); narrower grids use squares.
    return width > 600 ? 4.0 / 3.0 : 1.0;
}
