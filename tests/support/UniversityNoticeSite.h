/*
 * Serves three notice lists from a loopback HTTP server, each as HTML whose entries a test can
 * replace or make fail between checks. The constructor registers one GET route per list and only
 * then starts the server. set, setAll and fail change the shared page table under a mutex that the
 * route handlers also take, so each request sees either the old page or the new one whole. Each
 * answer carries an entity tag hashed from its body, and a matching If-None-Match gets 304 with no
 * body.
 */
#pragma once

#include "notices/SeenNotices.h"
#include "support/LoopbackServer.h"

#include <QHash>
#include <QStringList>

#include <mutex>

// A university site whose three lists change between checks. Each page answers with an entity tag of its
// own content and honours If-None-Match, as real servers do.
class UniversityNoticeSite final {
public:
    UniversityNoticeSite() {
        serve("/", NoticeList::Alerts);
        serve("/darnu/studentzone/results/6", NoticeList::AdmitCards);
        serve("/darnu/aboutdarnu/division/sed/datesheet", NoticeList::DateSheets);
        m_server.start();
    }

    // Replacing a list's entries also clears any failure set for it, since the page is stored with
    // status 200.
    void set(NoticeList list, QStringList titles) {
        std::lock_guard lock(m_mutex);
        m_pages[list] = {std::move(titles), 200};
    }
    // The same entries on every list.
    void setAll(const QStringList& titles) {
        for (NoticeList list : watchedNoticeLists())
            set(list, titles);
    }
    // Only the status changes: the entries stay, and the next set brings the list back.
    void fail(NoticeList list, int status) {
        std::lock_guard lock(m_mutex);
        m_pages[list].status = status;
    }

    // The university's web site as the settings name it.
    QString website() const { return m_server.url(QString()).toString(); }
    LoopbackServer& server() { return m_server; }

private:
    struct Page {
        QStringList titles;
        int status = 200;
    };

    // Each title becomes a link to a PDF named by the title without spaces, e.g. "Exam Form" links
    // /files/ExamForm.pdf; only the wrapper differs per list.
    static std::string markup(NoticeList list, const QStringList& titles) {
        QString items;
        for (const QString& title : titles)
            items += QStringLiteral("<li><a href=\"/files/%1.pdf\">%2</a></li>").arg(QString(title).remove(' '), title);
        switch (list) {
        case NoticeList::Alerts:
            return QStringLiteral("<ul id=\"alerts\">%1</ul>").arg(items).toStdString();
        case NoticeList::AdmitCards:
            return QStringLiteral("<div class=\"middleconten2column\"><ul>%1</ul></div>").arg(items).toStdString();
        case NoticeList::DateSheets:
            return QStringLiteral("<div class=\"innercol2\"><ol>%1</ol></div>").arg(items).toStdString();
        }
        return {};
    }

    void serve(const char* path, NoticeList list) {
        m_server.http().Get(path, [this, list](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            // A list never set reads as a default page, with no entries and status 200, so it is
            // served as an empty list.
            const Page page = m_pages.value(list);
            if (page.status != 200) {
                response.status = page.status;
                return;
            }
            const std::string body = markup(list, page.titles);
            // The tag is the quoted hash of the exact body, so it changes whenever the entries or
            // their order change and stays the same while they don't.
            const std::string tag = "\"" + std::to_string(std::hash<std::string>{}(body)) + "\"";
            response.set_header("ETag", tag);
            if (request.get_header_value("If-None-Match") == tag) {
                response.status = 304;
                return;
            }
            response.set_content(body, "text/html; charset=utf-8");
        });
    }

    LoopbackServer m_server;
    std::mutex m_mutex;
    QHash<NoticeList, Page> m_pages;
};
