#pragma once

#include "platform/Html.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <type_traits>
#include <utility>

// The pool that reads outside data (pages, JSON, key files, stored chats), so the
// UI thread only draws. It has more threads than cores on purpose: a hostile page
// that keeps one busy must not hold up every other screen's reading.
QThreadPool& parsingPool();

namespace offthread {

// Makes the calling worker thread give way to the UI thread when they compete for a core: reading
// a large page takes a core for a quarter of a second, and the window must keep drawing meanwhile.
void yieldToUiThread();

template <typename Work, typename Done>
QFutureWatcher<std::invoke_result_t<Work>>* start(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(&parsingPool(), [work = std::move(work)]() mutable {
        yieldToUiThread();
        return work();
    }));
    return watcher;
}

} // namespace offthread

// Runs `work()` on the parsing pool and hands its result to `done(result)` on
// `context`'s thread. Nothing runs once `context` is gone, so a result for a
// closed screen is dropped.
template <typename Work, typename Done> void runOffThread(QObject* context, Work work, Done done) {
    offthread::start(context, std::move(work), std::move(done));
}

// As above, but when `limit` passes before the result is there, `abandon()` runs
// instead and the late result is dropped (a worker cannot be stopped midway: it
// finishes in the background and its result is thrown away there).
template <typename Work, typename Done, typename Abandon>
void runOffThread(QObject* context, Work work, Done done, std::chrono::milliseconds limit, Abandon abandon) {
    auto* watcher = offthread::start(context, std::move(work), std::move(done));
    auto* timer = new QTimer(watcher);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [watcher, abandon = std::move(abandon)]() mutable {
        watcher->disconnect();
        watcher->deleteLater();
        abandon();
    });
    timer->start(limit);
}

// How long reading one outside page may take (decoding, parsing, picking its
// entries) before it is given up as hostile, with the reader's usual failure.
std::chrono::milliseconds pageReadingLimit();
// Tests and benchmarks set a short limit to reach that failure quickly.
void setPageReadingLimit(std::chrono::milliseconds limit);
// The error a given-up page reports.
QString pageTooSlowError();

// Reads an outside page with `read()` (a page whose `document` is empty unless
// it loaded) and picks its entries with `select(document)`, both on a worker;
// the document is released there too. `done(page, entries)` then runs on
// `context`'s thread while it lives. A page not read within pageReadingLimit()
// is given up: `done(givenUp, {})` runs instead.
template <typename Read, typename Select, typename Done>
void readPageOffThread(QObject* context, Read read, Select select, Done done, std::invoke_result_t<Read> givenUp) {
    using Page = std::invoke_result_t<Read>;
    using Entries = std::invoke_result_t<Select, const HtmlDocument&>;
    struct Result {
        Page page;
        Entries entries;
    };
    runOffThread(
        context,
        [read = std::move(read), select = std::move(select)] {
            Result result{read(), Entries()};
            result.entries = select(result.page.document);
            result.page.document = HtmlDocument();
            return result;
        },
        [done](Result result) { done(result.page, std::move(result.entries)); }, pageReadingLimit(),
        [done, givenUp = std::move(givenUp)] { done(givenUp, Entries()); });
}
