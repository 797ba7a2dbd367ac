/*
 * Tests runOffThread and readPageOffThread. Work runs on a worker thread, and its result reaches a
 * callback on the thread of a context QObject. That delivery is dropped when the context has been
 * destroyed or when a time limit ran out first, and the latter also calls an abandon callback.
 * Gate holds a worker until the test opens it, so the test decides whether the context's end or
 * the timeout comes before the work finishes. init sets the page reading limit back to five
 * seconds before each test, since one test lowers it to 20 ms.
 */
#include "platform/OffThread.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

// Work that holds its worker until the test lets it go, so the order of events is the test's.
class Gate {
public:
    void open() { m_semaphore.release(); }
    void wait() { m_semaphore.acquire(); }

private:
    // Starts with no resources, so wait blocks until open releases one, and an open before the
    // wait lets the wait pass at once.
    QSemaphore m_semaphore;
};

class TestOffThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { setPageReadingLimit(std::chrono::seconds(5)); }

    void workRunsOnAWorkerAndTheResultOnTheContextsThread() {
        QObject context;
        QThread* workedOn = nullptr;
        QThread* deliveredOn = nullptr;
        int result = 0;
        runOffThread(
            &context,
            [&workedOn] {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                deliveredOn = QThread::currentThread();
                result = value;
            });
        QTRY_COMPARE(result, 42);
        QVERIFY(workedOn != nullptr);
        QVERIFY(workedOn != QThread::currentThread());
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    // Workers give way to the UI thread when both want a core.
    void workersAreNicerThanTheUiThread() {
        QObject context;
        // With PRIO_PROCESS and a thread id, Linux reads that one thread's nice value, here the
        // test thread's.
        int uiNiceness = getpriority(PRIO_PROCESS, id_t(gettid()));
        std::optional<int> workerNiceness;
        runOffThread(
            &context, [] { return getpriority(PRIO_PROCESS, id_t(gettid())); },
            [&workerNiceness](int niceness) { workerNiceness = niceness; });
        QTRY_VERIFY(workerNiceness.has_value());
        // The worker's nice value is the UI thread's plus 10, capped at 19, the highest nice
        // value. For example, UI 0 gives 10, and UI 15 gives 19, not 25.
        QCOMPARE(*workerNiceness, std::min(uiNiceness + 10, 19));
    }

    void aResultForAClosedContextIsDropped() {
        // Shared pointers let the worker keep the gate and semaphore alive even if the test
        // function has already returned.
        auto gate = std::make_shared<Gate>();
        auto finished = std::make_shared<QSemaphore>();
        bool delivered = false;
        auto context = std::make_unique<QObject>();
        runOffThread(
            context.get(),
            [gate, finished] {
                gate->wait();
                finished->release();
                return 1;
            },
            [&delivered](int) { delivered = true; });
        // The context is gone while the work is still blocked on the gate.
        context.reset();
        gate->open();
        // Proves the work itself ran to the end, so a missing delivery cannot mean the work never
        // finished.
        QVERIFY(finished->tryAcquire(1, 5000));
        // Gives a queued delivery time to run, if one had been posted.
        QTest::qWait(50);
        QVERIFY(!delivered);
    }

    void tooSlowWorkIsAbandonedAndItsLateResultDropped() {
        auto gate = std::make_shared<Gate>();
        auto finished = std::make_shared<QSemaphore>();
        QObject context;
        int results = 0;
        int abandoned = 0;
        runOffThread(
            &context,
            [gate, finished] {
                gate->wait();
                finished->release();
                return 1;
            },
            [&results](int) { ++results; }, std::chrono::milliseconds(20), [&abandoned] { ++abandoned; });
        QTRY_COMPARE(abandoned, 1);
        QCOMPARE(results, 0);
        gate->open();
        QVERIFY(finished->tryAcquire(1, 5000));
        QTest::qWait(50);
        // The late result, returned after abandonment, is not delivered either.
        QCOMPARE(results, 0);
        QCOMPARE(abandoned, 1);
    }

    void workWithinTheLimitIsNotAbandoned() {
        QObject context;
        int results = 0;
        int abandoned = 0;
        runOffThread(
            &context, [] { return 7; }, [&results](int value) { results += value; }, std::chrono::milliseconds(100),
            [&abandoned] { ++abandoned; });
        QTRY_COMPARE(results, 7);
        // Past the limit: the timer went with the finished work.
        QTest::qWait(200);
        QCOMPARE(abandoned, 0);
    }

    // A page whose entries come from its document, read and picked on a worker.
    void pageReadOffThread() {
        struct Page {
            bool loaded = false;
            HtmlDocument document;
        };
        QObject context;
        std::optional<QString> picked;
        bool pageLoaded = false;
        QThread* pickedOn = nullptr;
        // The first function reads the page and the second picks from its document, both on a
        // worker, and the third gets both results on the context's thread. The last argument is
        // the page delivered if reading is given up.
        readPageOffThread(
            &context,
            [] {
                return Page{true, HtmlDocument::parse(QByteArray("<ul><li>first</li><li>second</li></ul>"))};
            },
            [&pickedOn](const HtmlDocument& document) {
                pickedOn = QThread::currentThread();
                // Picks the last li, so the expected value is "second".
                return document.select(QStringLiteral("li")).last().text();
            },
            [&](const Page& page, const QString& entries) {
                pageLoaded = page.loaded;
                // Released on the worker: nothing of the parsed tree reaches this thread.
                QVERIFY(page.document.root().isNull());
                picked = entries;
            },
            Page{});
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(*picked, QStringLiteral("second"));
        QVERIFY(pageLoaded);
        QVERIFY(pickedOn != QThread::currentThread());
    }

    void aPageTooSlowToReadArrivesAsTheGivenUpPage() {
        struct Page {
            QString error;
            HtmlDocument document;
        };
        // Lowered so the gated read below is given up after 20 ms.
        setPageReadingLimit(std::chrono::milliseconds(20));
        auto gate = std::make_shared<Gate>();
        QObject context;
        QList<QString> errors;
        QList<int> entries;
        readPageOffThread(
            &context,
            [gate] {
                gate->wait();
                return Page{QString(), HtmlDocument()};
            },
            [](const HtmlDocument&) { return 5; },
            [&](const Page& page, int picked) {
                errors.append(page.error);
                entries.append(picked);
            },
            Page{pageTooSlowError(), HtmlDocument()});
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), QStringLiteral("The page took too long to read"));
        // The picker's 5 never arrives, because it was never applied to the given-up page.
        QCOMPARE(entries.first(), 0);
        gate->open();
        QTest::qWait(100);
        // The real page, read after the gate opens, is not delivered a second time.
        QCOMPARE(errors.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOffThread)
#include "tst_OffThread.moc"
