// The Firestore value decoder: typed values as a query answer carries them,
// and the post fields the feed reads from the decoded map.
#include "FuzzInput.h"
#include "cloud/FirestoreValues.h"
#include "updates/Post.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data, size));
    QList<QJsonObject> objects;
    if (document.isObject())
        objects.append(document.object());
    for (const QJsonValue entry : document.array())
        objects.append(entry.toObject());
    for (const QJsonObject& object : objects) {
        decodeFirestoreValue(object);
        const Post post{QStringLiteral("id"), decodeFirestoreFields(object)};
        post.text(QStringLiteral("title"));
        postDateLine(post.fields);
    }
    return 0;
}
