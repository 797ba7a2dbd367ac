#pragma once

// A loopback stand-in for the Firebase REST subset the app uses: Auth sign-in
// and lookup, Firestore runQuery / commit / delete on "updates" and "reported",
// Storage upload and download. It keeps documents in memory, applies writes the
// way the service does (precondition, update mask, server timestamp) and
// refuses requests that are not shaped as the client must send them, so a
// screen test sees the effect of what was really sent.

#include "cloud/FirebaseAuth.h"
#include "platform/Settings.h"
#include "support/LoopbackServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <mutex>

class CloudStandIn final {
    Q_DISABLE_COPY_MOVE(CloudStandIn)
public:
    // Prefix of the document names in query answers; it agrees with the name pattern that commit
    // accepts.
    static constexpr const char* Prefix = "projects/demo-tavrin/databases/(default)/documents/";

    // Stored under its email in m_accounts; signIn compares the password exactly.
    struct Account {
        QString password;
        QString uid;
        QString displayName;       // empty: none
        bool administrator = true; // the ID token carries the claim admin: true
    };

    // An ID token shaped as the service's (a JWT; the signature is not checked by the app) naming the
    // account and, for an administrator, the claim.
    static QString idTokenFor(const Account& account) {
        // Both claims carry the uid.
        QJsonObject claims{{QStringLiteral("user_id"), account.uid}, {QStringLiteral("sub"), account.uid}};
        if (account.administrator)
            claims.insert(QStringLiteral("admin"), true);
        // Each JWT segment is compact JSON in unpadded base64url.
        const auto part = [](const QJsonObject& json) {
            return QString::fromLatin1(QJsonDocument(json)
                                           .toJson(QJsonDocument::Compact)
                                           .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // The token depends only on uid and the administrator flag. Lookup relies on this: it
        // regenerates each account's token to find the account. Two accounts with the same uid and
        // flag share a token, and lookup then answers with the first by email order.
        return part({{QStringLiteral("alg"), QStringLiteral("none")}}) + QLatin1Char('.') + part(claims) +
               QStringLiteral(".c2ln");
    }

    CloudStandIn() {
        auto& http = m_server.http();
        // The body is always "ok"; only the status follows probeStatus.
        http.Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
            res.status = probeStatus;
            res.set_content("ok", "text/plain");
        });
        http.Post("/auth/accounts:signInWithPassword",
                  [this](const httplib::Request& req, httplib::Response& res) { signIn(req, res); });
        // Any token equal to an account's regenerated token is accepted, whether or not signIn
        // issued it.
        http.Post("/auth/accounts:lookup", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            const QString token = body(req).value(QStringLiteral("idToken")).toString();
            for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
                if (token == idTokenFor(*it)) {
                    QJsonObject user{{QStringLiteral("localId"), it->uid}, {QStringLiteral("email"), it.key()}};
                    if (!it->displayName.isEmpty())
                        user.insert(QStringLiteral("displayName"), it->displayName);
                    return reply(res, 200, QJsonObject{{QStringLiteral("users"), QJsonArray{user}}});
                }
            }
            reply(res, 400, authFailure(QStringLiteral("INVALID_ID_TOKEN")));
        });
        // These route patterns are regular expressions, so the parentheses of "(default)" are
        // escaped to match literally.
        http.Post(R"(/v1/projects/demo-tavrin/databases/\(default\)/documents:runQuery)",
                  [this](const httplib::Request& req, httplib::Response& res) { runQuery(req, res); });
        http.Post(R"(/v1/projects/demo-tavrin/databases/\(default\)/documents:commit)",
                  [this](const httplib::Request& req, httplib::Response& res) { commit(req, res); });
        // Only alphanumeric document ids match this route.
        http.Delete(R"(/v1/projects/demo-tavrin/databases/\(default\)/documents/updates/([A-Za-z0-9]+))",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(m_mutex);
                        // A forced deleteStatus wins even over a valid bearer; otherwise a wrong
                        // bearer gets 403. Deleting an id that is not stored still answers {}.
                        if (deleteStatus != 200 || !bearerIsValid(req))
                            return reply(res, deleteStatus != 200 ? int(deleteStatus) : 403,
                                         firestoreFailure(QStringLiteral("PERMISSION_DENIED")));
                        m_updates.remove(QString::fromStdString(req.matches[1].str()));
                        res.set_content("{}", "application/json");
                    });
        // Storage expects the "Firebase" scheme, not "Bearer". With no token issued, every upload
        // is refused. A forced uploadStatus always turns into 403, not its own value.
        http.Post("/v0/b/demo-tavrin.appspot.com/o", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            if (req.get_header_value("Authorization") != "Firebase " + m_issuedToken.toStdString() ||
                m_issuedToken.isEmpty() || uploadStatus != 200)
                return reply(
                    res, 403,
                    QJsonObject{{QStringLiteral("error"),
                                 QJsonObject{{QStringLiteral("code"), 403},
                                             {QStringLiteral("message"), QStringLiteral("Permission denied.")}}}});
            // Uploading again under the same name replaces the bytes and issues a new token, so a
            // download with the older token gets 404.
            const QString name = QString::fromStdString(req.get_param_value("name"));
            // Download tokens count up across all uploads: tok1, tok2, and so on.
            const QString token = QStringLiteral("tok%1").arg(++m_tokens);
            m_objects.insert(name, {QByteArray::fromStdString(req.body), token,
                                    QByteArray::fromStdString(req.get_header_value("Content-Type"))});
            reply(res, 200,
                  QJsonObject{{QStringLiteral("name"), name},
                              {QStringLiteral("size"), QString::number(req.body.size())},
                              {QStringLiteral("downloadTokens"), token}});
        });
        // A download needs no Authorization header, only the token issued for that object; a wrong
        // token or an unknown name gets 404.
        http.Get("/v0/b/demo-tavrin.appspot.com/o/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            const auto it = m_objects.constFind(QString::fromStdString(req.matches[1].str()));
            if (it == m_objects.cend() || QString::fromStdString(req.get_param_value("token")) != it->token)
                return reply(res, 404, QJsonObject{});
            res.set_content(it->bytes.toStdString(), it->contentType.toStdString());
        });
        // The server starts before configure(), which builds every endpoint from its URL.
        m_server.start();
        configure();
    }

    // Points the backend at this stand-in (the settings are process-wide).
    void configure() const {
        // Each endpoint is the base URL plus the path prefix that the routes above expect.
        const QString base = m_server.url(QString()).toString();
        // The settings are process-wide, so a test that pointed them elsewhere can call
        // configure() again to come back here.
        Settings::setForTesting(QStringLiteral("firebase.api_key"), QStringLiteral("test-api-key"));
        Settings::setForTesting(QStringLiteral("firebase.project_id"), QStringLiteral("demo-tavrin"));
        Settings::setForTesting(QStringLiteral("firebase.storage_bucket"), QStringLiteral("demo-tavrin.appspot.com"));
        Settings::setForTesting(QStringLiteral("firebase.auth_endpoint"), base + QStringLiteral("/auth"));
        Settings::setForTesting(QStringLiteral("firebase.token_endpoint"), base + QStringLiteral("/token"));
        Settings::setForTesting(QStringLiteral("firebase.firestore_endpoint"), base + QStringLiteral("/v1"));
        Settings::setForTesting(QStringLiteral("firebase.storage_endpoint"), base + QStringLiteral("/v0"));
        Settings::setForTesting(QStringLiteral("services.connectivity_probe"), base + QStringLiteral("/probe"));
    }

    LoopbackServer& server() { return m_server; }

    // An email that is already stored has its account replaced.
    void addAccount(const QString& email, const Account& account) {
        std::lock_guard lock(m_mutex);
        m_accounts.insert(email, account);
    }

    // A post with typed Firestore fields, e.g. {"title": {"stringValue": "..."}}.
    void putPost(const QString& id, const QJsonObject& fields) {
        std::lock_guard lock(m_mutex);
        m_updates.insert(id, fields);
    }
    // Each accessor copies its data under the lock, so a test reads a consistent snapshot while
    // handlers may still be running.
    QMap<QString, QJsonObject> posts() const {
        std::lock_guard lock(m_mutex);
        return m_updates;
    }
    QList<QJsonObject> reports() const {
        std::lock_guard lock(m_mutex);
        return m_reported;
    }
    // Every write that reached commit, as sent.
    QList<QJsonObject> writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    QByteArray object(const QString& name) const {
        std::lock_guard lock(m_mutex);
        return m_objects.value(name).bytes;
    }
    QStringList objectNames() const {
        std::lock_guard lock(m_mutex);
        return m_objects.keys();
    }
    // A commit or query answer the stand-in refused; empty when all were well-formed.
    QStringList complaints() const {
        std::lock_guard lock(m_mutex);
        return m_complaints;
    }

    static QJsonObject text(const QString& value) { return {{QStringLiteral("stringValue"), value}}; }
    // Writes UTC milliseconds followed by three zeros, giving six fractional digits. Because all
    // the strings have the same fixed width, comparing them as strings in runQuery orders them by
    // time.
    static QJsonObject time(const QDateTime& value) {
        return {
            {QStringLiteral("timestampValue"), value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"))}};
    }

    // These fields are atomic because the test thread sets them while server threads read them.
    // The value 200 means no forced failure.
    std::atomic<int> probeStatus{200};
    std::atomic<int> commitStatus{200};
    std::atomic<int> queryStatus{200};
    std::atomic<int> deleteStatus{200};
    std::atomic<int> uploadStatus{200};

private:
    struct StoredObject {
        QByteArray bytes;
        QString token;
        QByteArray contentType;
    };

    // A body that is not a JSON object gives an empty object, which then fails the checks that
    // follow.
    static QJsonObject body(const httplib::Request& req) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    }
    static void reply(httplib::Response& res, int status, const QJsonObject& json) {
        res.status = status;
        res.set_content(QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }
    static QJsonObject authFailure(const QString& code) {
        return {
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), 400}, {QStringLiteral("message"), code}}}};
    }
    static QJsonObject firestoreFailure(const QString& status) {
        return {{QStringLiteral("error"),
                 QJsonObject{{QStringLiteral("message"), status}, {QStringLiteral("status"), status}}}};
    }
    // Only the most recently issued token is valid, so signing in a second account invalidates the
    // first account's token; an empty token never matches.
    bool bearerIsValid(const httplib::Request& req) const {
        return !m_issuedToken.isEmpty() &&
               req.get_header_value("Authorization") == "Bearer " + m_issuedToken.toStdString();
    }

    void signIn(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_mutex);
        const QJsonObject request = body(req);
        const QString email = request.value(QStringLiteral("email")).toString();
        const auto it = m_accounts.constFind(email);
        // An unknown email is reported before the password is checked.
        if (it == m_accounts.cend())
            return reply(res, 400, authFailure(QStringLiteral("EMAIL_NOT_FOUND")));
        if (it->password != request.value(QStringLiteral("password")).toString())
            return reply(res, 400, authFailure(QStringLiteral("INVALID_PASSWORD")));
        // Overwritten on each successful sign-in; this is the token the write, delete and upload
        // checks compare against.
        m_issuedToken = idTokenFor(*it);
        // Like the emulator: no display name in this answer.
        reply(res, 200,
              QJsonObject{{QStringLiteral("localId"), it->uid},
                          {QStringLiteral("email"), email},
                          {QStringLiteral("idToken"), m_issuedToken},
                          {QStringLiteral("refreshToken"), QStringLiteral("refresh-") + it->uid},
                          {QStringLiteral("expiresIn"), QStringLiteral("3600")}});
    }

    void runQuery(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_mutex);
        static const QJsonObject expected =
            QJsonDocument::fromJson(R"({"structuredQuery":{"from":[{"collectionId":"updates"}],
                "orderBy":[{"field":{"fieldPath":"timestamp"},"direction":"DESCENDING"}]}})")
                .object();
        // The whole body must equal the expected query, so any extra key such as a limit or a
        // filter is refused and logged.
        if (body(req) != expected) {
            m_complaints.append(QStringLiteral("unexpected query: ") + QString::fromStdString(req.body));
            return reply(res, 400, firestoreFailure(QStringLiteral("INVALID_ARGUMENT")));
        }
        // The shape is checked before the forced status, so a malformed query gets 400 even during
        // a simulated outage.
        if (queryStatus != 200)
            return reply(res, queryStatus, firestoreFailure(QStringLiteral("UNAVAILABLE")));
        // Documents without the ordering field are left out; null sorts before every time, so last here.
        QList<QPair<QString, QString>> order;
        for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
            if (!it->contains(QStringLiteral("timestamp")))
                continue;
            order.append(
                {it->value(QStringLiteral("timestamp")).toObject().value(QStringLiteral("timestampValue")).toString(),
                 it.key()});
        }
        // Sorts descending on the pair, so two posts with the same timestamp come out in
        // descending id order, e.g. "b" before "a".
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
        // The answer opens with an entry that has a readTime but no document.
        QJsonArray answer{QJsonObject{{QStringLiteral("readTime"), QStringLiteral("2026-12-15T00:00:00Z")}}};
        for (const auto& [time, id] : order)
            answer.append(QJsonObject{
                {QStringLiteral("document"),
                 QJsonObject{{QStringLiteral("name"), QString::fromLatin1(Prefix) + QStringLiteral("updates/") + id},
                             {QStringLiteral("fields"), m_updates.value(id)}}}});
        res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }

    void commit(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_mutex);
        // A commit must carry exactly one write; otherwise it is refused without being recorded.
        const QJsonArray writes = body(req).value(QStringLiteral("writes")).toArray();
        if (writes.size() != 1) {
            m_complaints.append(QStringLiteral("expected one write"));
            return reply(res, 400, firestoreFailure(QStringLiteral("INVALID_ARGUMENT")));
        }
        const QJsonObject write = writes.first().toObject();
        // Recorded before the forced status and the shape checks, so writes() also lists writes
        // that were refused.
        m_writes.append(write);
        // A forced commitStatus answers before validation, so a malformed write adds no complaint
        // while it is set.
        if (commitStatus != 200)
            return reply(res, commitStatus, firestoreFailure(QStringLiteral("PERMISSION_DENIED")));

        const QJsonObject update = write.value(QStringLiteral("update")).toObject();
        const QString name = update.value(QStringLiteral("name")).toString();
        // Ids may contain "_" and "-" here, which report ids of the form post_reader need.
        static const QRegularExpression shape(QStringLiteral("^projects/demo-tavrin/databases/\\(default\\)/documents/"
                                                             "(updates|reported)/([A-Za-z0-9_-]+)$"));
        const QRegularExpressionMatch match = shape.match(name);
        const QJsonArray transforms = write.value(QStringLiteral("updateTransforms")).toArray();
        const QJsonObject fields = update.value(QStringLiteral("fields")).toObject();
        // Exactly one transform is allowed: setting "timestamp" to REQUEST_TIME. The fields
        // themselves must not carry "timestamp".
        const bool serverTime = transforms.size() == 1 &&
                                transforms.first().toObject() ==
                                    QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("timestamp")},
                                                {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}};
        if (!match.hasMatch() || !serverTime || fields.contains(QStringLiteral("timestamp"))) {
            m_complaints.append(QStringLiteral("malformed write: ") +
                                QString::fromUtf8(QJsonDocument(write).toJson(QJsonDocument::Compact)));
            return reply(res, 400, firestoreFailure(QStringLiteral("INVALID_ARGUMENT")));
        }
        const QString collection = match.captured(1);
        const QString id = match.captured(2);
        // With no currentDocument.exists precondition the write counts as an update; exists:false
        // makes it a create.
        const bool mustExist =
            write.value(QStringLiteral("currentDocument")).toObject().value(QStringLiteral("exists")).toBool(true);
        const QJsonObject now = time(QDateTime::currentDateTimeUtc());

        if (collection == QLatin1String("reported")) {
            // One report per reader and post: the id names the post, and the reader when there is a session.
            const QString postId =
                fields.value(QStringLiteral("postId")).toObject().value(QStringLiteral("stringValue")).toString();
            // With postId "abc", the ids "abc" and "abc_u1" pass and "abcd" fails.
            const bool readerId = id == postId || id.startsWith(postId + QLatin1Char('_'));
            // A report must be a create with postId as its only field. Reports are checked before
            // any bearer check, so they are accepted while signed out. Each accepted report is
            // appended, so the same id twice gives two entries.
            if (mustExist || fields.keys() != QStringList{QStringLiteral("postId")} || !readerId) {
                m_complaints.append(QStringLiteral("malformed report"));
                return reply(res, 403, firestoreFailure(QStringLiteral("PERMISSION_DENIED")));
            }
            QJsonObject report = fields;
            report.insert(QStringLiteral("timestamp"), now);
            m_reported.append(report);
            return reply(res, 200, QJsonObject{{QStringLiteral("writeResults"), QJsonArray{QJsonObject{}}}});
        }

        // Post creates and updates need the bearer of the last sign-in.
        if (!bearerIsValid(req))
            return reply(res, 403, firestoreFailure(QStringLiteral("PERMISSION_DENIED")));
        if (!mustExist) {
            // A new id must be exactly 20 characters long and not yet stored; either failure
            // answers 409.
            if (id.size() != 20 || m_updates.contains(id)) {
                m_complaints.append(QStringLiteral("bad new id ") + id);
                return reply(res, 409, firestoreFailure(QStringLiteral("ALREADY_EXISTS")));
            }
            // The fields of a create are stored as sent, with no update mask applied.
            QJsonObject created = fields;
            created.insert(QStringLiteral("timestamp"), now);
            m_updates.insert(id, created);
        } else {
            if (!m_updates.contains(id))
                return reply(res, 404, firestoreFailure(QStringLiteral("NOT_FOUND")));
            // Only the masked paths change; a masked path missing from the fields is removed.
            QJsonObject stored = m_updates.value(id);
            // For example, stored {title, body}, mask [title, image] and fields {title} replace
            // title, remove image and keep body. An empty mask changes only the timestamp.
            const QJsonArray mask =
                write.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray();
            for (const QJsonValue path : mask) {
                if (fields.contains(path.toString()))
                    stored.insert(path.toString(), fields.value(path.toString()));
                else
                    stored.remove(path.toString());
            }
            // Every accepted write refreshes the timestamp, so the post moves to the top of query
            // answers.
            stored.insert(QStringLiteral("timestamp"), now);
            m_updates.insert(id, stored);
        }
        reply(res, 200, QJsonObject{{QStringLiteral("writeResults"), QJsonArray{QJsonObject{}}}});
    }

    LoopbackServer m_server;
    // Guards every field below it.
    mutable std::mutex m_mutex;
    QMap<QString, Account> m_accounts;
    QString m_issuedToken;
    QMap<QString, QJsonObject> m_updates;
    QList<QJsonObject> m_reported;
    QList<QJsonObject> m_writes;
    QMap<QString, StoredObject> m_objects;
    QStringList m_complaints;
    int m_tokens = 0;
};

// Signs in through the app's backend and waits for it; the sign-in must succeed.
inline void signInAndWait(const QString& email, const QString& password) {
    // Waits through the event loop, with a stack QObject as the callback's context. If the sign-in
    // fails, QVERIFY returns from the lambda before finished is set, so QTRY_VERIFY also fails
    // once it times out.
    bool finished = false;
    QObject context;
    FirebaseAuth::instance().signIn(email, password, &context, [&](const auto& error) {
        QVERIFY(!error);
        finished = true;
    });
    QTRY_VERIFY(finished);
}

// Signs out and waits for it, so the next test starts signed out.
inline void signOutAndWait() {
    bool finished = false;
    QObject context;
    // Any error is ignored; the helper waits only for completion.
    FirebaseAuth::instance().signOut(&context, [&](const auto&) { finished = true; });
    QTRY_VERIFY(finished);
}
