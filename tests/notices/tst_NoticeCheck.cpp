/*
 * Drives NoticeCheck end to end against a local UniversityNoticeSite and a per-test record file,
 * checking which entries it announces over successive checks. The check helper points the
 * university website setting at the site, runs one NoticeCheck on the record path and waits for
 * its finished signal, whose first argument is the QList<NewNotice> of announced entries. init
 * gives every test a fresh temporary directory, record path and site; cleanup drops the site
 * before the directory. Other tests cover the hourly due rule, a writer killed mid-save, the
 * SeenNotices JSON round trip and how announced entries become notification requests.
 */
#include "notices/NoticeCheck.h"
#include "notices/SeenNotices.h"
#include "platform/Settings.h"
#include "support/UniversityNoticeSite.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Flattens announced notices into "list:title" strings, using noticeListName for the prefix, so a
// whole check result can be compared in one QCOMPARE; the order follows the result list.
QStringList titlesOf(const QList<NewNotice>& notices) {
    QStringList titles;
    for (const NewNotice& notice : notices)
        titles << noticeListName(notice.list) + QLatin1Char(':') + notice.entry.title;
    return titles;
}

} // namespace

// Qt runs each private slot as a separate test, and init and cleanup bracket every one, so the
// members at the bottom are never shared between tests.
class TestNoticeCheck final : public QObject {
    Q_OBJECT

    QList<NewNotice> check(UniversityNoticeSite& site, const QString& record,
                           const QDateTime& when = QDateTime::currentDateTimeUtc()) {
        // NoticeCheck reads the site's address from this setting, so it is set before the check is
        // built.
        Settings::setForTesting(QStringLiteral("university.website"), site.website());
        NoticeCheck check(record, universityNoticeSources());
        // The spy is attached before run, so no emission after the check starts is missed; wait
        // gives the check up to 20 seconds before qFatal aborts the run.
        QSignalSpy finished(&check, &NoticeCheck::finished);
        check.run(when);
        if (!finished.wait(20000))
            qFatal("the check never finished");
        // first() is the first emission and its first argument holds the announced list, which
        // QVariant can carry only because initTestCase registered the type.
        return finished.first().first().value<QList<NewNotice>>();
    }

private Q_SLOTS:
    // Registration lets QSignalSpy store the QList<NewNotice> argument of finished.
    void initTestCase() { qRegisterMetaType<QList<NewNotice>>(); }

    // Each test has a site and a record of its own.
    void init() {
        // A new temporary directory per test, so every test starts with no record file at all.
        m_dir = std::make_unique<QTemporaryDir>();
        m_record = m_dir->filePath(QStringLiteral("seen.json"));
        m_site = std::make_unique<UniversityNoticeSite>();
    }
    void cleanup() {
        // The site goes first; the temporary directory is last, and the record file inside it is
        // deleted along with it.
        m_site.reset();
        m_dir.reset();
    }

    // A site whose lists change between checks: only entries never seen before are announced.
    void announcesOnlyWhatIsNew() {
        UniversityNoticeSite& site = *m_site;
        const QString& record = m_record;
        site.set(NoticeList::Alerts, {QStringLiteral("Old alert")});
        site.set(NoticeList::AdmitCards, {QStringLiteral("June exams"), QStringLiteral("December exams")});
        site.set(NoticeList::DateSheets, {QStringLiteral("Term end")});

        // No record exists yet, so the first check only records what it sees.
        QVERIFY2(check(site, record).isEmpty(), "the first check records without announcing");
        // Once the ReadUser and WriteUser bits are masked out, the record's permissions must be
        // exactly owner read and write, with no group or other bits set.
        QCOMPARE(QFile::permissions(record) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // "Fees due" is new, while "Old alert" is already recorded and stays silent although its
        // position in the list changed.
        site.set(NoticeList::Alerts, {QStringLiteral("Fees due"), QStringLiteral("Old alert")});
        site.set(NoticeList::AdmitCards, {QStringLiteral("June exams (revised)")}); // changed title, one removed
        // The revised title counts as a new entry, and dropping "December exams" from the list
        // announces nothing.
        QCOMPARE(titlesOf(check(site, record)),
                 QStringList({QStringLiteral("alerts:Fees due"), QStringLiteral("admit-cards:June exams (revised)")}));

        // "December exams" disappeared and comes back; the date sheets did not change (not modified).
        site.set(NoticeList::AdmitCards, {QStringLiteral("December exams"), QStringLiteral("June exams (revised)")});
        // "December exams" was seen by the first check, so its return is not announced: entries
        // stay known after they leave a list.
        QVERIFY(check(site, record).isEmpty());
    }

    // A page that fails changes nothing for its list: its new entries come with the next check that loads it.
    void failedPageChangesNothing() {
        UniversityNoticeSite& site = *m_site;
        const QString& record = m_record;
        site.setAll({QStringLiteral("First")});
        // Seeds the record with "First" in every list.
        check(site, record);

        site.set(NoticeList::DateSheets, {QStringLiteral("First"), QStringLiteral("Second")});
        // The date sheets page now answers 503, so its "Second" cannot be seen yet, while the new
        // alert in the same check is announced.
        site.fail(NoticeList::DateSheets, 503);
        site.set(NoticeList::Alerts, {QStringLiteral("First"), QStringLiteral("New alert")});
        QCOMPARE(titlesOf(check(site, record)), QStringList{QStringLiteral("alerts:New alert")});

        site.set(NoticeList::DateSheets, {QStringLiteral("First"), QStringLiteral("Second")});
        // With the page loading again, "Second" is announced now, because the failed check left
        // the record for the date sheets untouched.
        QCOMPARE(titlesOf(check(site, record)), QStringList{QStringLiteral("date-sheets:Second")});
    }

    // A list that failed at the first check is recorded, without announcing, by the first check that loads it.
    void listFirstLoadedLaterAnnouncesNothing() {
        UniversityNoticeSite& site = *m_site;
        const QString& record = m_record;
        site.setAll({QStringLiteral("First")});
        // The admit cards page fails on the first check, so the record holds nothing for that
        // list.
        site.fail(NoticeList::AdmitCards, 500);
        check(site, record);

        site.set(NoticeList::AdmitCards, {QStringLiteral("First"), QStringLiteral("Second")});
        // The first successful load of the admit cards only records, even with two entries, the
        // same rule as for a first check.
        QVERIFY(check(site, record).isEmpty());
    }

    // The second check asks conditionally with the validator the page gave.
    void asksConditionally() {
        UniversityNoticeSite& site = *m_site;
        const QString& record = m_record;
        site.setAll({QStringLiteral("First")});
        check(site, record);
        // Drops the first check's requests so that only those of the second check are counted.
        site.server().clearRequests();
        check(site, record);
        const QList<LoopbackServer::Request> requests = site.server().requests();
        // Three requests in the second check, each of which must carry an If-None-Match header; a
        // failure message names the request path.
        QCOMPARE(requests.size(), 3);
        for (const LoopbackServer::Request& request : requests)
            QVERIFY2(!request.header("If-None-Match").isEmpty(), request.path.constData());
    }

    // A check killed while it saves leaves the record as the check before wrote it.
    void recordSurvivesAKillDuringTheSave() {
        UniversityNoticeSite& site = *m_site;
        const QString& record = m_record;
        site.setAll({QStringLiteral("First")});
        check(site, record);
        // Keeps the bytes the first check saved, to compare with the file after the killed write.
        QFile saved(record);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();

        // The child opens an AtomicFileWriter on the record, writes half of the saved bytes and is
        // killed without ever committing, like a check killed in the middle of a save.
        const pid_t child = fork();
        if (child == 0) {
            AtomicFileWriter writer(record);
            // Writes only when open returns no error text.
            if (writer.open().isEmpty())
                writer.write(before.left(before.size() / 2));
            // SIGKILL runs no destructors or handlers, so the file system is left exactly as the
            // writer had it at that moment.
            raise(SIGKILL);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // WIFSIGNALED confirms that the child died from the signal and did not exit normally.
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The record is byte for byte what the earlier check wrote.
        QCOMPARE(saved.readAll(), before);
        saved.close();

        site.set(NoticeList::Alerts, {QStringLiteral("First"), QStringLiteral("Second")});
        // A later check still reads that record, so only "Second" is announced.
        QCOMPARE(titlesOf(check(site, record)), QStringList{QStringLiteral("alerts:Second")});
        // With hidden files listed too, the directory holds only seen.json after that check, so no
        // leftover from the killed writer remains.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seen.json")});
    }

    // Scheduled checks ask the university's server at most once an hour.
    void dueOncePerHour() {
        const QString& record = m_record;
        const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-18T08:00:00Z"), Qt::ISODate);
        // With no record yet, a check is due.
        QVERIFY(NoticeCheck::isDue(record, start));
        check(*m_site, record, start);
        // 59 minutes after the recorded check it is not due; at 60 minutes it is.
        QVERIFY(!NoticeCheck::isDue(record, start.addSecs(59 * 60)));
        QVERIFY(NoticeCheck::isDue(record, start.addSecs(60 * 60)));
        // A time earlier than the recorded check also counts as due.
        QVERIFY2(NoticeCheck::isDue(record, start.addSecs(-60)), "a clock set back");
    }

    // What the record file holds reads back the same; damage reads as no record at all.
    void recordRoundTrip() {
        // Builds a record in memory with one alert entry and its validators, then reads it back
        // through toJson and fromJson.
        SeenNotices seen;
        seen.recordEntries(NoticeList::Alerts, {{QStringLiteral("A"), QStringLiteral("https://u.example/a")}});
        // The entity tag keeps its surrounding quotes, as the comparison below shows.
        seen.setValidators(NoticeList::Alerts, "\"v1\"", "Fri, 18 Dec 2026 08:00:00 GMT");
        const SeenNotices back = SeenNotices::fromJson(seen.toJson());
        QVERIFY(back.knows(NoticeList::Alerts));
        // A list that was never recorded stays unknown after the round trip.
        QVERIFY(!back.knows(NoticeList::DateSheets));
        QCOMPARE(back.entityTag(NoticeList::Alerts), QByteArray("\"v1\""));
        SeenNotices again = back;
        // Recording " A " with the same URL announces nothing, so a title that differs only by
        // surrounding spaces is not new.
        QVERIFY(
            again.recordEntries(NoticeList::Alerts, {{QStringLiteral(" A "), QStringLiteral("https://u.example/a")}})
                .isEmpty());

        // Three damaged inputs (truncated JSON, a top-level array and 200 nested opening brackets)
        // must each read as a record that knows no list.
        for (const QByteArray& damaged :
             {QByteArray("{\"lists\": {\"alerts\": {\"seen\": [1, 2"), QByteArray("[]"), QByteArray(200, '[')})
            QVERIFY(!SeenNotices::fromJson(damaged).knows(NoticeList::Alerts));
    }

    // One notification a new entry, titled by its list; more than five are summed up in one.
    void notifications() {
        // Two fresh entries, the alert with spaces around its title.
        QList<NewNotice> fresh;
        fresh.append({NoticeList::Alerts, {QStringLiteral(" Fees due "), QStringLiteral("https://u.example/fees")}});
        fresh.append({NoticeList::DateSheets, {QStringLiteral("June"), QStringLiteral("https://u.example/june.pdf")}});
        QList<QPair<NoticeList, QString>> opened;
        // The opener records the list and URL each action opens, storing an empty URL when no
        // entry is passed.
        const NoticeOpener open = [&opened](NoticeList list, const std::optional<LinkEntry>& entry) {
            opened.append({list, entry ? entry->url : QString()});
        };
        const QList<NotificationRequest> requests = noticeNotifications(fresh, open);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].title, QStringLiteral("New DARNU alert"));
        // The body is the title trimmed.
        QCOMPARE(requests[0].body, QStringLiteral("Fees due"));
        QCOMPARE(requests[1].title, QStringLiteral("New date sheet"));
        // Each notification gets its own id.
        QVERIFY(requests[0].id != requests[1].id);
        QCOMPARE(requests[1].actions.size(), 1);
        QCOMPARE(requests[1].actions[0].label, QStringLiteral("Open"));
        // The Open action of the date sheet notification opens that entry's URL.
        requests[1].onAction(requests[1].actions[0].key);
        // The default action of the alert opens its list without an entry, hence the empty URL
        // expected below.
        requests[0].onAction(QStringLiteral("default"));
        QCOMPARE(opened, (QList<QPair<NoticeList, QString>>{
                             {NoticeList::DateSheets, QStringLiteral("https://u.example/june.pdf")},
                             {NoticeList::Alerts, QString()}}));

        // Pads the list to six with admit cards, one more than five.
        while (fresh.size() < 6)
            fresh.append({NoticeList::AdmitCards, {QStringLiteral("Exam %1").arg(fresh.size()), QString()}});
        const QList<NotificationRequest> summed = noticeNotifications(fresh, open);
        QCOMPARE(summed.size(), 1);
        // Six entries collapse into a single summary notification that carries the count.
        QCOMPARE(summed[0].title, QStringLiteral("6 new notices"));
    }

private:
    // Recreated by init for every test; m_record is a path inside m_dir.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_record;
    std::unique_ptr<UniversityNoticeSite> m_site;
};

// No widgets are needed, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestNoticeCheck)
#include "tst_NoticeCheck.moc"
