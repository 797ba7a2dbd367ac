#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The sample stand-in for every service the app talks to, on one loopback port:
// university pages, the material repository, the asset store and course catalogue,
// Cloud Storage, a Firestore subset, and the relay of Gemini and Telegram. State lives in memory only.
class SampleBackend final {
public:
    struct Options {
        int port = 0;
        // "http://127.0.0.1:PORT" of a running Firebase Auth emulator; empty when there is none.
        std::string authEmulator;
    };

    explicit SampleBackend(Options options);
    SampleBackend(const SampleBackend&) = delete;
    SampleBackend& operator=(const SampleBackend&) = delete;

    // Binds 127.0.0.1; false when the port is taken.
    bool bind();
    std::string baseUrl() const;
    // The settings file that points every address of the app at this backend.
    std::string settingsIni() const;
    // The key file's values, one a line, for checks that they never leak.
    std::string keyFileValues() const;
    // Serves until the process ends.
    void run();

    static constexpr const char* ProjectId = "demo-tavrin";
    static constexpr const char* Bucket = "demo-tavrin.appspot.com";

private:
    using Json = nlohmann::ordered_json;
    struct StoredObject {
        std::string contentType;
        std::string data;
        std::string token;
    };
    // Whose ID token a request carries.
    struct Caller {
        std::string uid;
        bool anonymous = false;
        bool administrator = false; // the claim admin: true
    };
    struct TelegramRequest {
        std::string time;
        std::string method;
        std::string summary;
    };

    void addUniversityRoutes();
    void addNoticeRoutes();
    void addRegionalCentreRoutes();
    void addStudyServiceRoutes();
    void addStandInPageRoutes();
    void addRepositoryRoutes();
    void addAssetRoutes();
    void addAdRoutes();
    void addStorageRoutes();
    void addFirestoreRoutes();
    void addFeedQueryRoute(const std::string& documents);
    void addCommitRoute(const std::string& documents);
    void addDeleteRoute(const std::string& documents);
    void addReportedPostsRoute();
    void addAuthRoutes();
    void addModelRoutes();
    void addTelegramRoutes();
    void addIndexRoutes();

    // The account behind an "Authorization" header, or none for a missing token or one this backend cannot vouch
    // for: an anonymous session it started itself, or any token of the Auth emulator when that runs.
    std::optional<Caller> caller(const httplib::Request& request) const;
    // The uid behind an "Authorization" header whose token carries the claim admin: true; empty for none,
    // for an account that is no administrator, or for a token this backend cannot vouch for.
    std::string administratorUid(const httplib::Request& request) const;
    // An unsigned ID token in the form of the Auth emulator's, of a new anonymous account.
    std::string issueAnonymousToken(const std::string& uid);
    // A PDF made on first request and kept.
    const std::string& cachedPdf(const std::string& key, const std::string& title,
                                 const std::vector<std::string>& paragraphs);
    std::string url(const std::string& path) const { return baseUrl() + path; }
    std::string objectDownloadUrl(const std::string& path, const std::string& token) const;
    Json postDocument(const std::string& id, const Json& fields) const;
    void seedPosts();

    Options m_options;
    httplib::Server m_server;
    int m_port = -1;
    std::string m_chatPassword;
    std::string m_firebaseApiKey;

    mutable std::mutex m_mutex; // guards everything below
    std::map<std::string, std::string> m_pdfs;
    std::map<std::string, StoredObject> m_objects;
    std::map<std::string, Json> m_posts; // id -> fields (typed Firestore values)
    std::vector<Json> m_reports;         // fields of "reported" documents
    std::vector<TelegramRequest> m_telegram;
    std::map<std::string, std::string> m_anonymousTokens; // ID token -> uid, of sessions this backend started
    std::map<std::string, std::string> m_refreshTokens;   // refresh token -> uid
};
