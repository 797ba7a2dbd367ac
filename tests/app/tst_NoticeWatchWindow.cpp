#include "app/HomePage.h"
#include "app/NoticeWatch.h"
#include "app/TavrinApp.h"
#include "documents/PDFScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetScreen.h"
#include "platform/Settings.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "support/AppTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A systemctl that keeps the timer's state in a file beside it and logs every call; with a file "no-manager"
// beside it, it answers as systemctl does where no user service manager runs.
constexpr char kFakeSystemctl[] = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >>"$dir/calls"
if [ -e "$dir/no-manager" ]; then
    echo "Failed to connect to bus: No medium found" >&2
    exit 1
fi
case "$2" in
is-enabled) state=$(cat "$dir/state" 2>/dev/null || echo disabled); echo "$state"; [ "$state" = enabled ] ;;
enable) echo enabled >"$dir/state" ;;
disable) echo disabled >"$dir/state" ;;
esac
)";

} // namespace

// The notices as a student meets them in the window: the profile's switch for the timer, and the lists
// that a notification opens.
class TestNoticeWatchWindow final : public QObject {
    Q_OBJECT

    QString fakeFile(const QString& name) const { return m_systemctl.filePath(name); }

    void writeFake(const QString& name, const QByteArray& content) {
        QFile file(fakeFile(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString calls() const {
        QFile file(fakeFile(QStringLiteral("calls")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Home → Profile, and its switch (usable once the service manager has answered).
    CheckBox* openProfileSwitch() {
        m_home->setSelectedIndex(3);
        // The destination shown now: the one shown before is deleted later.
        return m_home->currentDestination()->findChild<CheckBox*>(QStringLiteral("noticeTimerSwitch"));
    }

    Screen* top() const { return m_window->navigator()->top(); }

private Q_SLOTS:
    void initTestCase() {
        writeFake(QStringLiteral("systemctl"), kFakeSystemctl);
        QFile::setPermissions(fakeFile(QStringLiteral("systemctl")), QFile::ReadOwner | QFile::ExeOwner);
        qputenv("PATH", m_systemctl.path().toUtf8() + ':' + qgetenv("PATH"));

        QVERIFY(m_app.start(QSize(1000, 760)));
        m_window = &m_app.window();
        m_home = &m_app.home();
    }

    void cleanup() {
        QFile::remove(fakeFile(QStringLiteral("calls")));
        QFile::remove(fakeFile(QStringLiteral("no-manager")));
        m_app.reset();
    }

    // Off at first; the switch turns the timer on and off with systemctl and shows what systemctl then says.
    void profileSwitchesTheTimer() {
        writeFake(QStringLiteral("state"), "disabled\n");
        CheckBox* noticeSwitch = openProfileSwitch();
        QVERIFY(noticeSwitch);
        QCOMPARE(noticeSwitch->accessibleName(), QStringLiteral("Notify me of new notices"));
        QTRY_VERIFY(noticeSwitch->isEnabled());
        QVERIFY(!noticeSwitch->isChecked());

        noticeSwitch->click();
        QTRY_VERIFY(noticeSwitch->isEnabled());
        QVERIFY(noticeSwitch->isChecked());
        QVERIFY2(calls().contains(QStringLiteral("--user enable --now tavrin-notices.timer")), qPrintable(calls()));

        // Back on the profile later, the switch shows the timer's real state.
        m_home->setSelectedIndex(0);
        noticeSwitch = openProfileSwitch();
        QTRY_VERIFY(noticeSwitch->isEnabled());
        QVERIFY(noticeSwitch->isChecked());
        noticeSwitch->click();
        QTRY_VERIFY(noticeSwitch->isEnabled());
        QVERIFY(!noticeSwitch->isChecked());
        QVERIFY2(calls().contains(QStringLiteral("--user disable --now tavrin-notices.timer")), qPrintable(calls()));
    }

    // Without a user service manager the switch cannot be used, and says why.
    void noServiceManager() {
        writeFake(QStringLiteral("no-manager"), "");
        CheckBox* noticeSwitch = openProfileSwitch();
        QVERIFY(noticeSwitch);
        auto* note = m_home->currentDestination()->findChild<Label*>(QStringLiteral("noticeTimerNote"));
        QTRY_VERIFY(note->text().contains(QStringLiteral("only while Tavrin runs")));
        QVERIFY(!noticeSwitch->isEnabled());
        QVERIFY(!noticeSwitch->isChecked());
    }

    // A notification's click shows its list over the home screen; its "Open" opens the entry as the list does.
    void notificationOpensTheListAndTheEntry() {
        NoticeWatch watch(*m_window);
        watch.show(NoticeList::Alerts, QString());
        QTRY_VERIFY(qobject_cast<AlertsScreen*>(top()));
        QCOMPARE(top()->accessibleName(), QStringLiteral("DARNU Alerts"));

        m_window->navigator()->pop();
        const QString sheet = Settings::address(QStringLiteral("university.website"), QStringLiteral("/sheet.pdf"));
        watch.show(NoticeList::DateSheets, sheet);
        QTRY_VERIFY(qobject_cast<PDFScreen*>(top()));
        QCOMPARE(m_window->navigator()->depth(), 3);
        QVERIFY(m_window->navigator()->findChild<DateSheetScreen*>());
    }

private:
    QTemporaryDir m_systemctl;
    SampleApp m_app;
    TavrinApp* m_window = nullptr;
    HomePage* m_home = nullptr;
};

QTEST_MAIN(TestNoticeWatchWindow)
#include "tst_NoticeWatchWindow.moc"
