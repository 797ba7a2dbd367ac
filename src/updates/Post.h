#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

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

// What keeps a post form from being sent, as the message the form shows, or nothing. The limits are those
// of firebase/firestore.rules (title 1 to 200 characters, description 1 to 5,000, the link an https address
// of at most 2,000 or empty), checked here so that the form names the problem instead of a refusal.
// The texts are taken as they will be saved, trimmed.
std::optional<QString> postFormProblem(const QString& title, const QString& description, const QString& link);
