/*
 * Exercises the single-instance guard and the lock file beneath it. A SingleInstance claims a lock
 * for a folder and key pair; once it listens on its socket, a later start that fails to claim can
 * ask it to activate, handing over a notice list and entry that arrive as the activationRequested
 * arguments. InstanceLock writes its holder's process ID into the file, reports Held, Taken or
 * Failed, and removes the file when destroyed. The later start runs on a worker thread while the
 * main thread's event loop, turned by the QTRY waits, serves the running instance.
 */
#include "app/InstanceLock.h"
#include "app/SingleInstance.h"
#include "app/WindowActivation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// A later start runs in a process of its own; a thread of its own stands in for it here,
// so that this thread's event loop can serve the running instance meanwhile.
struct LaterStart {
    // Starts true, so a check for false shows the worker actually assigned the claim result.
    bool claimed = true;
    bool activated = false;
    // What the later start asks to show, as on its command line.
    QString noticeList;
    QString noticeEntry;
};

// The worker captures the outcome pointer by copy. The outcome must outlive the thread, so each
// test waits for the thread to finish before reading it.
std::unique_ptr<QThread> startLater(const QString& folder, const QString& key, std::chrono::milliseconds wait,
                                    LaterStart* outcome) {
    std::unique_ptr<QThread> thread(QThread::create([=] {
        SingleInstance later(folder, key);
        outcome->claimed = later.claim();
        // Only a start that fails to claim asks the running one to activate. The wait bounds how
        // long it may block for an answer.
        if (!outcome->claimed)
            outcome->activated = later.askRunningToActivate(wait, outcome->noticeList, outcome->noticeEntry);
    }));
    thread->start();
    return thread;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A later start asks the running one for its window, and for the notice list and entry it was
    // started on (a notification's click), the address arriving whole whatever it holds.
    void laterStartActivatesTheRunningOne_data() {
        QTest::addColumn<QString>("noticeList");
        QTest::addColumn<QString>("noticeEntry");
        QTest::newRow("the window") << QString() << QString();
        // The second row's entry holds spaces, '&', '=' and an embedded newline. It must arrive as
        // one unchanged argument, not split or altered.
        QTest::newRow("a notice") << QStringLiteral("date-sheets")
                                  << QStringLiteral("https://u.example/June 2027 sheet.pdf?x=1&y=2\nactivate");
    }

    void laterStartActivatesTheRunningOne() {
        QFETCH(QString, noticeList);
        QFETCH(QString, noticeEntry);
        QTemporaryDir folder;
        SingleInstance running(folder.path(), QStringLiteral("data"));
        QVERIFY(running.claim());
        running.listen();
        QSignalSpy activations(&running, &SingleInstance::activationRequested);

        LaterStart outcome;
        outcome.noticeList = noticeList;
        outcome.noticeEntry = noticeEntry;
        const auto later = startLater(folder.path(), QStringLiteral("data"), 10s, &outcome);
        // The QTRY loop turns this thread's event loop, so the running instance can accept the
        // connection and answer while the worker waits.
        QTRY_VERIFY_WITH_TIMEOUT(later->isFinished(), 15000);
        QVERIFY(!outcome.claimed);
        QVERIFY(outcome.activated);
        QCOMPARE(activations.count(), 1);
        // One activation carries exactly the list and entry the later start sent, in that order.
        QCOMPARE(activations.first(), (QVariantList{noticeList, noticeEntry}));
    }

    void aLaterStartWaitsForTheRunningOneToListen() {
        QTemporaryDir folder;
        SingleInstance running(folder.path(), QStringLiteral("data"));
        QVERIFY(running.claim());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);

        LaterStart outcome;
        const auto later = startLater(folder.path(), QStringLiteral("data"), 10s, &outcome);
        // The running instance has claimed but does not listen yet. After 300 ms the later start
        // must still be waiting within its 10 s, not have given up.
        QTest::qWait(300);
        QVERIFY(!later->isFinished());
        running.listen();
        QTRY_VERIFY_WITH_TIMEOUT(later->isFinished(), 15000);
        QVERIFY(outcome.activated);
        QCOMPARE(activations.count(), 1);
    }

    void otherDataRunsSideBySide() {
        QTemporaryDir folder;
        SingleInstance first(folder.path(), QStringLiteral("one-home"));
        SingleInstance second(folder.path(), QStringLiteral("another-home"));
        // Locks are per key, so two keys in the same folder can both be claimed.
        QVERIFY(first.claim());
        QVERIFY(second.claim());
    }

    void theLockGoesWithTheRunningInstance() {
        QTemporaryDir folder;
        {
            SingleInstance running(folder.path(), QStringLiteral("data"));
            QVERIFY(running.claim());
        }
        SingleInstance next(folder.path(), QStringLiteral("data"));
        QVERIFY(next.claim());
    }

    void aSocketFileLeftBehindDoesNotBlockTheNextStart() {
        QTemporaryDir folder;
        QString socketPath;
        {
            SingleInstance probe(folder.path(), QStringLiteral("data"));
            socketPath = probe.socketPath();
        }
        // An ordinary file is left at the socket's path before any instance starts. Listening must
        // still work and the later start must still reach it.
        QFile leftover(socketPath);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        SingleInstance running(folder.path(), QStringLiteral("data"));
        QVERIFY(running.claim());
        running.listen();
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        LaterStart outcome;
        const auto later = startLater(folder.path(), QStringLiteral("data"), 10s, &outcome);
        QTRY_VERIFY_WITH_TIMEOUT(later->isFinished(), 15000);
        QVERIFY(outcome.activated);
        QCOMPARE(activations.count(), 1);
    }

    void aRunningInstanceThatDoesNotAnswerIsNotWaitedForForever() {
        QTemporaryDir folder;
        SingleInstance running(folder.path(), QStringLiteral("data"));
        QVERIFY(running.claim());
        running.listen();

        // This thread does not turn its event loop: the running instance never answers.
        LaterStart outcome;
        const auto later = startLater(folder.path(), QStringLiteral("data"), 300ms, &outcome);
        // wait() blocks this thread without turning its event loop. Bounded by its 300 ms, the
        // later start gives up, neither claiming nor activating.
        QVERIFY(later->wait(10000));
        QVERIFY(!outcome.claimed);
        QVERIFY(!outcome.activated);
    }

    void aLockFileLeftByADeadProcessIsTakenOver() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("instance.lock"));
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        // The leftover text is longer than the new holder's line. Checking the exact contents
        // afterwards shows the file is truncated, not just overwritten at its start.
        leftover.write("999999999\nsome longer text the next holder must not leave behind\n");
        leftover.close();

        InstanceLock lock(path);
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::Held);
        QCOMPARE(lock.holder(), QCoreApplication::applicationPid());
        QVERIFY(leftover.open(QIODevice::ReadOnly));
        // After the takeover the file holds only this process's ID and a newline.
        QCOMPARE(leftover.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    }

    void aHeldLockNamesItsHolderAndGoesWithIt() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("instance.lock"));
        {
            InstanceLock first(path);
            QCOMPARE(first.tryLock(), InstanceLock::Outcome::Held);
            InstanceLock second(path);
            // Even within one process a second lock on the same path is Taken, and it reports the
            // first lock's holder.
            QCOMPARE(second.tryLock(), InstanceLock::Outcome::Taken);
            QCOMPARE(second.holder(), QCoreApplication::applicationPid());
        }
        // When both locks are destroyed the holder removes the file, so the next lock is Held.
        QVERIFY(!QFile::exists(path));
        InstanceLock next(path);
        QCOMPARE(next.tryLock(), InstanceLock::Outcome::Held);
    }

    void aLockThatCannotBeWrittenFails() {
        QTemporaryDir folder;
        // The parent folder "missing" does not exist, so the file cannot be created. The lock
        // reports Failed with a holder of 0.
        InstanceLock lock(folder.filePath(QStringLiteral("missing/instance.lock")));
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::Failed);
        QCOMPARE(lock.holder(), 0);
    }

    // A link planted at the lock's name is not followed: the lock would truncate whatever it points at.
    void aLinkPlantedAtTheLockIsNotFollowed() {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("precious"));
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("the user's own words\n");
        precious.close();
        const QString path = folder.filePath(QStringLiteral("instance.lock"));
        QVERIFY(QFile::link(target, path));
        {
            InstanceLock lock(path);
            QCOMPARE(lock.tryLock(), InstanceLock::Outcome::Failed);
        }
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("the user's own words\n"));
        // The link itself is left in place, untouched, as well as its target.
        QVERIFY(QFileInfo(path).isSymLink());
    }

    // Without a private folder (a runtime folder open to others, a name in the temporary folder taken by
    // someone else) nothing is locked or opened anywhere, and the program still starts.
    void withoutAPrivateFolderNothingIsLocked() {
        // The process ID in the key keeps runs of this test beside each other from sharing a name.
        const QString key = QStringLiteral("no-folder-%1").arg(QCoreApplication::applicationPid());
        SingleInstance instance(QString(), key);
        QVERIFY(instance.claim());
        instance.listen();
        QCOMPARE(instance.socketPath(), QString());
        // No lock file may appear at the filesystem root or relative to the working directory for
        // this key.
        QVERIFY(!QFile::exists(QStringLiteral("/tavrin-") + key + QStringLiteral(".lock")));
        QVERIFY(!QFile::exists(QStringLiteral("tavrin-") + key + QStringLiteral(".lock")));
    }

    // The lock and the socket of a real start live in the app's private runtime folder, 0600 and 0700.
    void theLockAndSocketLiveInAPrivateFolder() {
        QTemporaryDir runtime;
        // An owner-only runtime folder is set up and then named in XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto instance = SingleInstance::forThisUser();
        // The variable is restored right after forThisUser, which already holds the folder it
        // picked.
        qputenv("XDG_RUNTIME_DIR", old);
        QVERIFY(instance->claim());
        instance->listen();
        const QString folder = runtime.filePath(QStringLiteral("tavrin"));
        QCOMPARE(QFileInfo(instance->socketPath()).absolutePath(), folder);
        QVERIFY(QFileInfo(instance->socketPath()).exists());
        // The mask 0x0077 selects the group and other bits of QFileDevice permissions. None may be
        // set on the app's folder.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        // QFileInfo also reports User bits for the file's owner, so an owner-only file shows both
        // Owner and User read and write.
        QCOMPARE(QFileInfo(instance->socketPath() + QStringLiteral(".lock")).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void bringToFrontShowsTheWindow_data() {
        QTest::addColumn<bool>("minimized");
        QTest::newRow("minimised") << true;
        QTest::newRow("hidden") << false;
    }

    void bringToFrontShowsTheWindow() {
        QFETCH(bool, minimized);
        QWidget window;
        // In the "hidden" row the window is never shown at all.
        if (minimized)
            window.showMinimized();
        QVERIFY(minimized == window.isMinimized());

        // Whether minimised or never shown, the window must end up visible and not minimised.
        bringToFront(window);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
