// A student with downloaded units asks the assistant about them, on the sample backend: home, the assistant card,
// the chat's "Use my study units" switch, an answer with its sources, and the PDF viewer at a cited page.
#include "assistant/ChatScreen.h"
#include "assistant/ChatWidgets.h"
#include "documents/DocumentSearch.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfViewer.h"
#include "platform/Paths.h"
#include "platform/ui/ClickableText.h"
#include "platform/ui/MessageBar.h"
#include "support/AccessibilityAudit.h"
#include "support/AppTestSupport.h"
#include "support/PdfFixture.h"

#include <QAbstractButton>
#include <QPdfPageNavigator>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

const QString kUnit = QStringLiteral("Unit 3 Functions.pdf-tavrin.pdf");

const QStringList kUnitPages = {
    QStringLiteral("Functions map every input to exactly one output."),
    QStringLiteral("Recursion: a function calls itself.\nEvery recursion needs a base case to stop."),
    QStringLiteral("Composition applies one function to the result of another."),
    QStringLiteral("Loops can replace recursion in many programs."),
    QStringLiteral("Tail recursion."),
};

} // namespace

class TestStudyUnitsWalk : public QObject {
    Q_OBJECT

    template <typename T> T* topAs() {
        T* screen = nullptr;
        (void)QTest::qWaitFor([&] { return (screen = qobject_cast<T*>(m_app.navigator()->top())) != nullptr; }, 15000);
        return screen;
    }

    static void click(QWidget* target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

    // The bubble of the newest answer.
    static MessageBubble* newestAnswer(ChatScreen* chat) {
        const auto bubbles = chat->findChildren<MessageBubble*>(QStringLiteral("messageBubble"));
        for (auto it = bubbles.crbegin(); it != bubbles.crend(); ++it)
            if ((*it)->message().type == QLatin1String("gemini"))
                return *it;
        return nullptr;
    }

    // Asks with the switch on and waits until the answer is typed out.
    static void ask(ChatScreen* chat, const QString& question) {
        auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("messageInput"));
        QVERIFY(input);
        input->setPlainText(question);
        click(chat->findChild<QWidget*>(QStringLiteral("sendButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().isLoading(), 20000);
    }

    // The viewer opened on top, showing the unit at `page` (1-based) with `words` highlighted.
    void verifyViewerAt(int page, const QStringList& words) {
        auto* viewer = topAs<PDFViewerScreen>();
        QVERIFY(viewer);
        QCOMPARE(viewer->path(), m_documents + QLatin1Char('/') + kUnit);
        QCOMPARE(viewer->title(), QStringLiteral("Unit 3 Functions"));
        for (const QString& word : words)
            QVERIFY2(viewer->viewer()->highlightedWords().contains(word, Qt::CaseInsensitive), qPrintable(word));
        QTRY_COMPARE_WITH_TIMEOUT(viewer->viewer()->pageNavigator()->currentPage(), page - 1, 10000);
        m_app.navigator()->pop();
        QVERIFY(topAs<ChatScreen>());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_documents = Paths::documentsDir();
        QVERIFY(writeTextPdf(m_documents + QLatin1Char('/') + kUnit, kUnitPages));
    }

    void citationsAndSourcesOpenTheirPages() {
        QCOMPARE(m_app.navigator()->top(), &m_app.home());
        // The unit is indexed before the first question, as it would be long before a student asks.
        QSignalSpy progress(&DocumentSearch::shared(), &DocumentSearch::progress);
        DocumentSearch::shared().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0) == progress.last().at(1), 20000);

        QVERIFY(m_app.click(QStringLiteral("aiCard")));
        auto* chat = topAs<ChatScreen>();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().chatHistory().isEmpty() && !chat->state().isNewChatLoading(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->isInitialLoading(), 5000);

        auto* studyUnits = chat->findChild<QAbstractButton*>(QStringLiteral("studyUnitsSwitch"));
        QVERIFY(studyUnits);
        QVERIFY(studyUnits->isVisible());
        QVERIFY(!studyUnits->isChecked()); // off in a new chat
        QCOMPARE(studyUnits->accessibleName(), QStringLiteral("Use my study units"));
        QVERIFY(studyUnits->toolTip().contains(QStringLiteral("only the passages chosen for each question are sent")));
        click(studyUnits);
        QVERIFY(studyUnits->isChecked());
        QVERIFY(chat->state().usesStudyUnits());

        ask(chat, QStringLiteral("What is recursion and why does it need a base case?"));
        QCOMPARE(chat->state().chatHistory().at(1).text,
                 QStringLiteral("What is recursion and why does it need a base case?"));
        MessageBubble* answer = newestAnswer(chat);
        QVERIFY(answer);
        QCOMPARE(answer->message().sources.size(), 3);
        QStringList chips;
        for (auto* chip : answer->findChildren<ClickableText*>(QStringLiteral("sourceChip")))
            chips.append(chip->text());
        // Best first: both words of the question, then the shorter of the pages holding one.
        QCOMPARE(chips, (QStringList{QStringLiteral("Unit 3 Functions, p. 2"), QStringLiteral("Unit 3 Functions, p. 5"),
                                     QStringLiteral("Unit 3 Functions, p. 4")}));
        // A reader hears the chips as the items of a list, each saying what it opens.
        const AccessibilityAudit::Report report = AccessibilityAudit::audit(&m_app.window());
        QVERIFY2(report.findings.isEmpty(), qPrintable(AccessibilityAudit::format(report.findings)));
        ClickableText* second = answer->findChildren<ClickableText*>(QStringLiteral("sourceChip")).at(1);
        QCOMPARE(second->accessibleName(), QStringLiteral("Open source 2: Unit 3 Functions, p. 5"));
        QCOMPARE(QAccessible::queryAccessibleInterface(second)->role(), QAccessible::ListItem);

        // The citation [2] in the answer's text, clicked where it is drawn.
        auto* text = answer->findChild<QTextBrowser*>(QStringLiteral("messageText"));
        QVERIFY(text);
        QTextCursor citation = text->document()->find(QStringLiteral("[2]"));
        QVERIFY2(!citation.isNull(), qPrintable(text->toPlainText()));
        QVERIFY(citation.charFormat().isAnchor());
        QTextCursor inside(text->document());
        inside.setPosition(citation.selectionStart() + 1);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(inside).center());
        verifyViewerAt(5, {QStringLiteral("recursion")});

        // The first chip opens the first source's page.
        answer = newestAnswer(chat);
        click(answer->findChildren<ClickableText*>(QStringLiteral("sourceChip")).at(0));
        verifyViewerAt(2, {QStringLiteral("recursion"), QStringLiteral("base"), QStringLiteral("case")});
    }

    void aQuestionNoUnitMentionsIsSentAsItIs() {
        auto* chat = topAs<ChatScreen>();
        QVERIFY(chat);
        QVERIFY(chat->state().usesStudyUnits());
        ask(chat, QStringLiteral("Tell me about photosynthesis"));
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::current(chat) ? MessageBar::current(chat)->text() : QString(),
                                  QStringLiteral("No downloaded unit mentions this"), 5000);
        QVERIFY(chat->state().chatHistory().at(0).sources.isEmpty());
        const ConversationTurn& sent =
            chat->state().conversationHistory().at(chat->state().conversationHistory().size() - 2);
        QVERIFY(sent.parts.at(0)["text"] == "Tell me about photosynthesis");
    }

private:
    SampleApp m_app;
    QString m_documents;
};

QTEST_MAIN(TestStudyUnitsWalk)
#include "tst_StudyUnitsWalk.moc"
