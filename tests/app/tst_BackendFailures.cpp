// The services go away in the middle of a visit: every screen that fetches says so with a way to try
// again, and trying again once they are back shows the content. Driven from the home screen of the
// real window against the sample backend, which is stopped and started again on the same port.

#include "support/AppTestSupport.h"

#include "assistant/ChatRecord.h"
#include "assistant/ChatScreen.h"
#include "assistant/ChatState.h"
#include "assistant/ChatStore.h"
#include "platform/Paths.h"
#include "platform/ui/Label.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <QAbstractButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using Step = std::function<bool(SampleApp&)>;

Step clicks(const char* objectName) {
    return [objectName](SampleApp& app) { return app.click(QString::fromLatin1(objectName)); };
}

// Waits for a visible control and clicks it (it may come with a page that is still loading).
Step waitsAndClicks(const char* objectName) {
    return [objectName](SampleApp& app) {
        const QString name = QString::fromLatin1(objectName);
        return QTest::qWaitFor([&] { return app.visibleChild(name) != nullptr; }, 15000) && app.click(name);
    };
}

Step waitsFor(const char* objectName) {
    return [objectName](SampleApp& app) {
        return QTest::qWaitFor([&] { return app.visibleChild(QString::fromLatin1(objectName)) != nullptr; }, 15000);
    };
}

Step steps(QList<Step> all) {
    return [all = std::move(all)](SampleApp& app) {
        for (const Step& step : all)
            if (!step(app))
                return false;
        return true;
    };
}

struct FetchingScreen {
    const char* name;
    Step approach;         // with the services up: the way to the control that opens the screen (may be empty)
    Step open;             // with the services down: opens the screen
    const char* screen;    // the screen reached (a pushed screen, or a home destination)
    const char* errorView; // what it shows for the failure
    const char* content;   // something of what it shows once the page came
};

const QList<FetchingScreen>& fetchingScreens() {
    static const QList<FetchingScreen> table = {
        {"alerts", {}, clicks("alertsOption"), "alertsScreen", "networkErrorView", "alertCard"},
        {"admit-card", {}, clicks("admitCardOption"), "admitCardScreen", "networkErrorView", "examCard"},
        {"date-sheets", {}, clicks("dateSheetOption"), "dateSheetScreen", "networkErrorView", "dateSheetItem"},
        {"material-status",
         {},
         clicks("materialStatusOption"),
         "materialStatusScreen",
         "materialStatusError",
         "materialTile"},
        {"regional-centres", {}, clicks("rcInformationOption"), "rcWebsitesScreen", "networkErrorView", "centreCard"},
        {"books", {}, clicks("booksOption"), "booksScreen", "networkErrorView", "courseTypeCard"},
        {"semesters", steps({clicks("booksOption"), waitsAndClicks("courseTypeCard"), waitsFor("courseCard")}),
         clicks("courseCard"), "semestersScreen", "networkErrorView", "semestersCard"},
        {"topics",
         steps({clicks("booksOption"), waitsAndClicks("courseTypeCard"), waitsAndClicks("courseCard"),
                waitsAndClicks("semestersCard"), waitsAndClicks("subjectsCard"), waitsFor("chaptersCard")}),
         clicks("chaptersCard"), "topicsScreen", "networkErrorView", "topicsCard"},
        {"download",
         steps({clicks("booksOption"), waitsAndClicks("courseTypeCard"), waitsAndClicks("courseCard"),
                waitsAndClicks("semestersCard"), waitsAndClicks("subjectsCard"), waitsAndClicks("chaptersCard"),
                waitsFor("topicsCard")}),
         clicks("topicsCard"), "downloadScreen", "networkErrorView", "pdfCard"},
        {"assignments", {}, clicks("assignmentsCard"), "assignmentsScreen", "networkErrorView", "assignmentCard"},
        {"updates", {}, clicks("rail_updatesDestination"), "updatesScreen", "networkErrorView", "postCard"},
    };
    return table;
}

} // namespace

class TestBackendFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_app.start());
        QVERIFY(ChatStore::defaultPath().startsWith(m_app.stateDir()));
    }

    void fetchingScreenOffersRetryWhileTheServicesAreDown_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < fetchingScreens().size(); ++i)
            QTest::newRow(fetchingScreens().at(i).name) << i;
    }

    void fetchingScreenOffersRetryWhileTheServicesAreDown() {
        QFETCH(int, row);
        const FetchingScreen& screen = fetchingScreens().at(row);
        m_app.reset();
        QVERIFY(m_app.restartBackend());
        // The feed's offline copy (in the test's own data folder) would answer for the server: this visit
        // is one without it.
        QFile::remove(Paths::dataDir() + QStringLiteral("/updates-offline-copy.json"));
        if (screen.approach)
            QVERIFY(screen.approach(m_app));

        m_app.stopBackend();
        QVERIFY(screen.open(m_app));
        QTRY_COMPARE_WITH_TIMEOUT(shownScreenName(), QString::fromLatin1(screen.screen), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QString::fromLatin1(screen.errorView), shownScreen()), 15000);
        auto* retry = qobject_cast<QAbstractButton*>(m_app.visibleChild(QStringLiteral("retryButton"), shownScreen()));
        QVERIFY2(retry, "the failure offers no Retry");
        QCOMPARE(retry->accessibleName(), QStringLiteral("Retry"));

        QVERIFY(m_app.restartBackend());
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QString::fromLatin1(screen.content), shownScreen()), 15000);
        QCOMPARE(shownScreenName(), QString::fromLatin1(screen.screen));
        QVERIFY(!m_app.visibleChild(QString::fromLatin1(screen.errorView), shownScreen()));
    }

    // An expanded regional centre whose page cannot be reached says so with Retry, instead of a
    // spinner for ever.
    void centreDetailsOfferRetryWhileTheServicesAreDown() {
        m_app.reset();
        QVERIFY(m_app.restartBackend());
        QVERIFY(m_app.click(QStringLiteral("rcInformationOption")));
        QTRY_COMPARE_WITH_TIMEOUT(shownScreenName(), QStringLiteral("rcWebsitesScreen"), 10000);
        QWidget* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(card = m_app.visibleChild(QStringLiteral("centreCard"), shownScreen()), 15000);

        m_app.stopBackend();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QStringLiteral("centreDetailsUnreachable"), card), 15000);
        QVERIFY(!m_app.visibleChild(QStringLiteral("centreDetailsSpinner"), card));
        auto* retry = qobject_cast<QAbstractButton*>(m_app.visibleChild(QStringLiteral("retryButton"), card));
        QVERIFY(retry);

        QVERIFY(m_app.restartBackend());
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
        QLabel* details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            details = qobject_cast<QLabel*>(m_app.visibleChild(QStringLiteral("centreDetails"), card)), 15000);
        QVERIFY(!details->text().isEmpty());
        QVERIFY(!m_app.visibleChild(QStringLiteral("centreDetailsUnreachable"), card));
    }

    // A question sent while the model service is unreachable stays in the box, and the chat says why
    // it got no answer instead of blaming the question.
    void assistantKeepsTheQuestionWhileTheServiceIsDown() {
        m_app.reset();
        QVERIFY(m_app.restartBackend());
        QFile::remove(ChatStore::defaultPath());
        ChatScreen* chat = openChat();
        QVERIFY(chat);

        m_app.stopBackend();
        auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("messageInput"));
        QVERIFY(input);
        const QString question = QStringLiteral("What is a binary search tree?");
        QTest::keyClicks(input, question);
        QVERIFY(m_app.click(QStringLiteral("sendButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QStringLiteral("unreachableDialog")), 15000);
        QVERIFY(!m_app.visibleChild(QStringLiteral("errorDialog")));
        QVERIFY(shows(m_app.visibleChild(QStringLiteral("unreachableDialog")), ChatScreen::unreachableMessage()));
        QCOMPARE(input->toPlainText(), question);
        QVERIFY(!chat->state().isLoading());
        QCOMPARE(chat->state().sendCount(), 0);
        for (const ChatMessage& message : chat->state().chatHistory())
            QVERIFY(!message.isUser());
    }

    // A chat store that cannot be read (the key changed) is moved aside, and the chat screen says once
    // under which name it was kept.
    void unreadableChatStoreIsNamedOnce() {
        m_app.reset();
        QVERIFY(m_app.restartBackend());
        const QDir documents = QFileInfo(ChatStore::defaultPath()).dir();
        const QString pattern = QStringLiteral("previous_chats.json.unreadable-*");
        for (const QString& old : documents.entryList({pattern}))
            QVERIFY(QFile::remove(documents.filePath(old)));
        QFile store(ChatStore::defaultPath());
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write("c29tZSBpdg==|bm90IGEgY2hhdCBzdG9yZQ==");
        store.close();

        QVERIFY(m_app.click(QStringLiteral("aiCard")));
        QTRY_COMPARE_WITH_TIMEOUT(shownScreenName(), QStringLiteral("chatScreen"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QStringLiteral("chatsKeptAsideDialog")), 20000);
        const QStringList kept = documents.entryList({pattern});
        QCOMPARE(kept.size(), 1);
        QVERIFY(shows(m_app.visibleChild(QStringLiteral("chatsKeptAsideDialog")), kept.first()));

        // Once: the chat opened again reads the new store and says nothing.
        m_app.reset();
        QVERIFY(openChat());
        QTest::qWait(1000);
        QVERIFY(!m_app.visibleChild(QStringLiteral("chatsKeptAsideDialog")));
        QCOMPARE(documents.entryList({pattern}).size(), 1);
    }

private:
    // Opens the assistant from the home screen and waits for its greeting (starting a new chat when
    // earlier ones are offered).
    ChatScreen* openChat() {
        if (!m_app.click(QStringLiteral("aiCard")))
            return nullptr;
        if (!QTest::qWaitFor([&] { return shownScreenName() == QLatin1String("chatScreen"); }, 10000))
            return nullptr;
        auto* chat = qobject_cast<ChatScreen*>(m_app.navigator()->top());
        const bool greeted = QTest::qWaitFor(
            [&] {
                if (QWidget* options = m_app.visibleChild(QStringLiteral("chatOptionsDialog")))
                    if (auto* startNew = options->findChild<QAbstractButton*>(QStringLiteral("dialogButton1")))
                        startNew->click();
                return !chat->isInitialLoading() && !chat->state().isNewChatLoading() &&
                       !chat->state().chatHistory().isEmpty();
            },
            20000);
        return greeted ? chat : nullptr;
    }

    // Whether a label under `root` shows `text` (in part).
    static bool shows(QWidget* root, const QString& text) {
        if (!root)
            return false;
        const QList<QLabel*> labels = root->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](const QLabel* label) { return label->text().contains(text); });
    }

    // The pushed screen on top, else the home destination shown.
    QWidget* shownScreen() {
        if (m_app.navigator()->depth() > 1)
            return m_app.navigator()->top();
        return m_app.home().currentDestination();
    }
    QString shownScreenName() {
        QWidget* shown = shownScreen();
        return shown ? shown->objectName() : QString();
    }

    SampleApp m_app;
};

QTEST_MAIN(TestBackendFailures)
#include "tst_BackendFailures.moc"
