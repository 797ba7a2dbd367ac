#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One course of the book catalogue: its display name and the address of its
// page in the material repository.
struct Course {
    QString name;
    QString url;

    friend bool operator==(const Course&, const Course&) = default;
};

// The decoded "Books-Courses.json": only the keys the screens read.
struct CourseCatalogue {
    bool hasMembers = false;                // the top-level object had any member at all
    std::optional<QStringList> courseTypes; // absent when the document has no "courseTypes"
    QHash<QString, QList<Course>> courses;  // members of "courses"

    // What the grid shows: the types in order, none when "courseTypes" is missing.
    QStringList types() const { return courseTypes.value_or(QStringList()); }
    // The courses of a type; empty when "courses" has no member of that name.
    QList<Course> coursesOf(const QString& type) const { return courses.value(type); }
    // The empty picture is shown for an empty document or an empty "courseTypes".
    bool showsEmptyPicture() const { return !hasMembers || (courseTypes && courseTypes->isEmpty()); }
};

// Decodes the catalogue; nullopt with `error` set when the bytes are not a JSON
// object or a read key has the wrong shape.
std::optional<CourseCatalogue> parseCourseCatalogue(const QByteArray& json, QString* error);

// Grid geometry of the catalogue for the width available to it.
int catalogueColumns(int width);
// Width-to-height ratio of a cell: 4:3 on wide grids, else square.
qreal catalogueCellAspect(int width);
