#include "support/LoopbackServer.h"

#include <chrono>

QByteArray LoopbackServer::Request::header(QByteArrayView name) const {
    return headers.value(name.toByteArray().toLower());
}

LoopbackServer::LoopbackServer()
    : m_server(std::make_unique<httplib::Server>()) {
    // One request per connection: an idle keep-alive connection would hold up
    // the shutdown for httplib's whole keep-alive time-out (5 s).
    m_server->set_keep_alive_max_count(1);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    Q_ASSERT_X(m_port > 0, "LoopbackServer", "could not bind 127.0.0.1");
    // Runs for every request, matched or not, after its body was read and
    // before the answer goes out: a client that has its answer can rely on
    // the request being recorded.
    m_server->set_post_routing_handler(
        [this](const httplib::Request& request, httplib::Response&) { record(request); });
}

LoopbackServer::~LoopbackServer() {
    // A server that was never started still holds its listening socket; only
    // the accept loop closes it.
    if (!m_thread.joinable())
        start();
    // stop() only takes effect once the accept loop runs.
    while (!m_server->is_running() && !m_stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
    m_thread.join();
}

void LoopbackServer::start() {
    Q_ASSERT(!m_thread.joinable());
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_stopped = true;
    });
}

QUrl LoopbackServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path);
}

QList<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<LoopbackServer::Request> LoopbackServer::lastRequest() const {
    std::lock_guard lock(m_mutex);
    if (m_requests.isEmpty())
        return std::nullopt;
    return m_requests.constLast();
}

qsizetype LoopbackServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void LoopbackServer::record(const httplib::Request& request) {
    Request copy;
    copy.method = QByteArray::fromStdString(request.method);
    copy.path = QByteArray::fromStdString(request.path);
    for (const auto& [name, value] : request.headers)
        copy.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    copy.body = QByteArray::fromStdString(request.body);
    for (const auto& [name, value] : request.params)
        copy.params.insert(QString::fromStdString(name), QString::fromStdString(value));
    for (const auto& [name, file] : request.files)
        copy.parts.insert(QString::fromStdString(name),
                          Part{QByteArray::fromStdString(file.content), QString::fromStdString(file.filename),
                               QByteArray::fromStdString(file.content_type)});
    std::lock_guard lock(m_mutex);
    m_requests.append(copy);
}
