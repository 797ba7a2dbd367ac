#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A real HTTP server on 127.0.0.1 for tests of network code.
//
//     LoopbackServer server;
//     server.http().Get("/alerts", [](const httplib::Request&, httplib::Response& res) {
//         res.set_content("<html>...</html>", "text/html");
//     });
//     server.start();
//     HttpClient::shared().get(server.url(QStringLiteral("/alerts")), this, ...);
//
// The port is chosen by the system when the server is constructed, so url()
// works even before start(). Register handlers before start(); handlers run on
// the server's own thread, so anything they share with the test needs a lock
// or an atomic. Every request (matched or 404) is recorded before its answer
// is sent and can be read with requests()/lastRequest() from the test thread;
// the helper uses the server's post-routing handler for this, so don't replace it.
// Every answer closes its connection (no keep-alive), so shutting down never
// waits for idle clients. The destructor stops the server and joins its
// thread: a handler must not block forever.
class LoopbackServer final {
    Q_DISABLE_COPY_MOVE(LoopbackServer)
public:
    // One part of a multipart/form-data body.
    struct Part {
        QByteArray content;
        QString fileName;       // empty for a plain field
        QByteArray contentType; // as sent, empty when none
    };

    struct Request {
        QByteArray method;
        QByteArray path;                           // without the query
        QMultiMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;                           // as received; empty for multipart bodies (see parts)
        QMultiMap<QString, QString> params;        // query and url-encoded form parameters, decoded
        QMultiMap<QString, Part> parts;            // multipart/form-data parts by field name

        // First value of a header (name in any case), empty when absent.
        QByteArray header(QByteArrayView name) const;
        QString param(const QString& name) const { return params.value(name); }
    };

    LoopbackServer();
    ~LoopbackServer();

    // Register handlers here before start().
    httplib::Server& http() { return *m_server; }

    // Starts accepting requests on the server thread.
    void start();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path (path may carry a query).
    QUrl url(const QString& path) const;

    QList<Request> requests() const;
    std::optional<Request> lastRequest() const;
    qsizetype requestCount() const;
    void clearRequests();

private:
    void record(const httplib::Request& request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopped = false;
    int m_port = -1;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
};
