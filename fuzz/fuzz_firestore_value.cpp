// The Firestore value decoder: typed values as a query answer carries them,
// and the post fields the feed reads from the decoded map.
#include "FuzzInput.h"
#include "app/core/CloudBackend.h"
#include "updates/Post.h"

#include <QJsonArray>
#include <QJsonDocument>

// The decoder is private to the backend; this reaches it as the tests do.
class CloudBackendTestAccess {
public:
    static QVariant decode(const QJsonObject& value) { return CloudBackend::decodeValue(value); }
    static QVariantMap decodeFields(const QJsonObject& fields) { return CloudBackend::decodeFields(fields); }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data, size));
    QList<QJsonObject> objects;
    if (document.isObject())
        objects.append(document.object());
    for (const QJsonValue& entry : document.array())
        objects.append(entry.toObject());
    for (const QJsonObject& object : objects) {
        CloudBackendTestAccess::decode(object);
        const Post post{QStringLiteral("id"), CloudBackendTestAccess::decodeFields(object)};
        post.text(QStringLiteral("title"));
        postDateLine(post.fields);
    }
    return 0;
}
