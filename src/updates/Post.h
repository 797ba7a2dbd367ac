#pragma once

#include <QString>
#include <QVariantMap>

// One document of the "updates" collection: its id and its field map as read
// from the cloud store ("title", "description", "url", "imageUrl", "authorId"
// as strings, "timestamp" as a UTC QDateTime).
struct Post {
    QString id;
    QVariantMap fields;

    // A string field; empty when absent or not a string.
    QString text(const QString& name) const;
};

// The date line of a post: its "timestamp" in local time as "MMMM d, y - h:mm a"
// with English month names and AM/PM marks, or "Date not available".
QString postDateLine(const QVariantMap& fields);
