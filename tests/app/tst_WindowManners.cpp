// Keyboard and layout manners of the real window against the sample backend, reached from the home
// screen as a student reaches them.

#include "support/AppTestSupport.h"

#include "assistant/ChatScreen.h"
#include "assistant/ChatState.h"
#include "platform/Preferences.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/Tokens.h"
#include "support/RecordingNotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace {

// Waits for a visible control of that name and clicks it.
bool waitAndClick(SampleApp& app, const QString& objectName) {
    // qWaitFor gives up after 15 s and returns false, and `&&` then skips the click, so a missing
    // control fails the step instead of clicking nothing.
    return QTest::qWaitFor([&] { return app.visibleChild(objectName) != nullptr; }, 15000) && app.click(objectName);
}

} // namespace

// Drives the real window through SampleApp. Each test calls `m_app.reset()` first and reaches its
// screen by clicking controls by objectName, starting from home.
class TestWindowManners : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test relies on the sample app having started; if it cannot, the whole class fails
    // here.
    void initTestCase() { QVERIFY(m_app.start()); }

    // A focused button shows the kit's ring alone: the picture is the same whether the focus came
    // from the keyboard or not (Qt's own focus frame, drawn only for the keyboard, cut the labels).
    void focusedButtonsShowOnlyTheKitRing_data() {
        // Each row names a button to focus; dialogButton0 sits inside the Clear All dialog, so it
        // needs one more step to reach.
        QTest::addColumn<QString>("button");
        QTest::newRow("Clear All (danger)") << QStringLiteral("clearAllButton");
        QTest::newRow("Cancel (text)") << QStringLiteral("dialogButton0");
    }

    void focusedButtonsShowOnlyTheKitRing() {
        QFETCH(QString, button);
        m_app.reset();
        QVERIFY(openChatHistory());
        // The Cancel button only exists once the Clear All button has opened its confirmation
        // dialog.
        if (button == QLatin1String("dialogButton0")) {
            QVERIFY(m_app.click(QStringLiteral("clearAllButton")));
            QTRY_VERIFY(m_app.visibleChild(QStringLiteral("clearAllDialog")));
        }
        // Searched under the top overlay, where the drawer or the dialog sits, rather than under
        // the screen beneath it.
        QWidget* target = m_app.visibleChild(button, m_app.navigator()->topOverlay());
        QVERIFY(target);
        // Lets the slide-in finish so both grabs capture the button in its final place.
        QTest::qWait(400); // overlays slide in
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // WA_KeyboardFocusChange decides whether a style treats the focus as keyboard focus.
        // Grabbing the button with it on and then off, and requiring identical images, proves
        // nothing extra is drawn for the keyboard.
        m_app.window().setAttribute(Qt::WA_KeyboardFocusChange, true);
        const QImage byKeyboard = target->grab().toImage();
        m_app.window().setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage otherwise = target->grab().toImage();
        QVERIFY(!byKeyboard.isNull());
        QCOMPARE(byKeyboard, otherwise);
    }

    // Return presses a focused icon button as Space does: the back arrow closes the screen.
    void returnPressesAFocusedIconButton() {
        m_app.reset();
        QVERIFY(m_app.click(QStringLiteral("alertsOption")));
        QTRY_COMPARE(m_app.navigator()->top()->objectName(), QStringLiteral("alertsScreen"));
        QWidget* back = m_app.visibleChild(QStringLiteral("backButton"), m_app.navigator()->top());
        QVERIFY(back);
        // Tab focus reason, as if reached by the keyboard, so the Return key press goes to the
        // back button.
        back->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), back);
        QTest::keyClick(back, Qt::Key_Return);
        // Depth 1 means only home is left, so the alerts screen was popped.
        QTRY_COMPARE(m_app.navigator()->depth(), 1);
    }

    // The history drawer opens with the keyboard on the first chat, not on the red "Clear All".
    void historyDrawerStartsOnTheList() {
        m_app.reset();
        QVERIFY(openChatHistory());
        QWidget* drawer = m_app.navigator()->topOverlay();
        QVERIFY(drawer);
        QCOMPARE(drawer->objectName(), QStringLiteral("historyDrawer"));
        // Whatever holds the focus as the drawer opens must be a history row, not the Clear All
        // button.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("historyRow"));
    }

    // A quick download ends the "Starting download" message with its completion at once, and its
    // notifications are ordinary ones (urgency normal) on the download channel.
    void quickDownloadReplacesTheStartingMessage() {
        m_app.reset();
        // Collects each notification the app shows in `notifier().shown`, so the test can read the
        // last one's title, urgency and channel.
        FakeNotifications notifications;
        // The path from home to one topic's download screen; each name must appear and be clicked
        // in turn.
        for (const char* step : {"booksOption", "courseTypeCard", "courseCard", "semestersCard", "subjectsCard",
                                 "chaptersCard", "topicsCard"})
            QVERIFY2(waitAndClick(m_app, QString::fromLatin1(step)), step);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.navigator()->top()->objectName(), QStringLiteral("downloadScreen"), 10000);
        // The sample feed's interstitial covers the screen at once; a student closes it first.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.visibleChild(QStringLiteral("interstitialAd")), 10000);
        // Waits for the ad's slide-in before Escape, so the key reaches a settled overlay.
        QTest::qWait(400);
        QTest::keyClick(m_app.visibleChild(QStringLiteral("interstitialAd")), Qt::Key_Escape);
        QTRY_VERIFY(!m_app.visibleChild(QStringLiteral("interstitialAd")));

        QVERIFY(waitAndClick(m_app, QStringLiteral("downloadButton")));
        // Read right after the click: the start message must already be on the bar.
        QCOMPARE(MessageBar::current(m_app.navigator()->top())->text(),
                 QStringLiteral("Starting download, Please wait!"));
        // Timed from the start message, to show that the completion replaced it early.
        QElapsedTimer sinceStart;
        sinceStart.start();
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.notifier().shown.isEmpty() &&
                                     notifications.notifier().shown.constLast().title ==
                                         QLatin1String("Download Completed"),
                                 15000);
        QTRY_VERIFY(MessageBar::current(m_app.navigator()->top()));
        QCOMPARE(MessageBar::current(m_app.navigator()->top())->text(), QStringLiteral("Download Completed"));
        // If the completion waited for the start message to expire, it would appear after about 5
        // s; the 4 s bound rules that out.
        QVERIFY(sinceStart.elapsed() < 4000); // not after the start message's 5 seconds
        const NotificationRequest& done = notifications.notifier().shown.constLast();
        QCOMPARE(done.urgency, NotificationRequest::Urgency::Normal);
        QCOMPARE(done.channelId, QStringLiteral("download_channel"));
    }

    // A search that finds nothing says so in words under the picture.
    void noMatchSaysSoInWords_data() {
        // Each row gives the clicks from home, the expected screen, the search field's name and
        // the expected empty-state words.
        QTest::addColumn<QStringList>("way");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("text");
        QTest::newRow("course list") << QStringList{QStringLiteral("booksOption"), QStringLiteral("courseTypeCard")}
                                     << QStringLiteral("courseListScreen") << QStringLiteral("courseSearch")
                                     << QStringLiteral("No courses match your search");
        QTest::newRow("semesters") << QStringList{QStringLiteral("booksOption"), QStringLiteral("courseTypeCard"),
                                                  QStringLiteral("courseCard")}
                                   << QStringLiteral("semestersScreen") << QStringLiteral("semestersSearch")
                                   << QStringLiteral("No semesters match your search");
    }

    void noMatchSaysSoInWords() {
        QFETCH(QStringList, way);
        QFETCH(QString, screen);
        QFETCH(QString, search);
        QFETCH(QString, text);
        m_app.reset();
        for (const QString& step : way)
            QVERIFY2(waitAndClick(m_app, step), qPrintable(step));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.navigator()->top()->objectName(), screen, 10000);
        // Waits for the loading view to go, so the search filters a loaded list rather than an
        // empty one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.visibleChild(QStringLiteral("loadingView"), m_app.navigator()->top()), 10000);
        auto* field = qobject_cast<QLineEdit*>(m_app.visibleChild(search, m_app.navigator()->top()));
        QVERIFY(field);
        // Typed one key at a time, as a student would type it, so any filtering done per keystroke
        // also runs.
        QTest::keyClicks(field, QStringLiteral("no such thing"));
        QTRY_VERIFY(m_app.visibleChild(QStringLiteral("emptyView"), m_app.navigator()->top()));
        QVERIFY(m_app.visibleChild(QStringLiteral("emptyStateImage"), m_app.navigator()->top()));
        auto* words =
            qobject_cast<QLabel*>(m_app.visibleChild(QStringLiteral("emptyStateText"), m_app.navigator()->top()));
        QVERIFY2(words, "the empty state has no words");
        QCOMPARE(words->text(), text);
    }

    // Selectable text has a context menu with Copy and Select All.
    void selectableTextOffersCopyAndSelectAll_data() {
        QTest::addColumn<QStringList>("way");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        // The post description and the name on the profile are the two selectable labels checked.
        QTest::newRow("post") << QStringList{QStringLiteral("rail_updatesDestination"), QStringLiteral("postCard")}
                              << QStringLiteral("postDetailScreen") << QStringLiteral("postDescription");
        QTest::newRow("ID detail") << QStringList{QStringLiteral("rail_profileDestination")}
                                   << QStringLiteral("profileScreen") << QStringLiteral("nameValue");
    }

    void selectableTextOffersCopyAndSelectAll() {
        QFETCH(QStringList, way);
        QFETCH(QString, screen);
        QFETCH(QString, text);
        m_app.reset();
        // Gives the profile a name, so the nameValue label has text to select and copy.
        Preferences::setString(QStringLiteral("name"), QStringLiteral("Asha Verma"));
        for (const QString& step : way)
            QVERIFY2(waitAndClick(m_app, step), qPrintable(step));
        QTRY_COMPARE_WITH_TIMEOUT(shownScreenName(), screen, 10000);
        QLabel* label = nullptr;
        // The assignment inside QTRY keeps the label found once it shows; the retries cover the
        // screen still loading.
        QTRY_VERIFY_WITH_TIMEOUT(label = qobject_cast<QLabel*>(m_app.visibleChild(text)), 10000);
        QVERIFY(!label->text().isEmpty());

        QAction* selectAll = menuAction(label, QStringLiteral("Select All"));
        QVERIFY(selectAll);
        selectAll->trigger();
        QCOMPARE(label->selectedText(), label->text());
        // Closes this menu so that the next menuAction finds the new menu, not this one.
        QApplication::activePopupWidget()->close();

        // Emptied first, so a matching clipboard afterwards can only come from Copy.
        Platform::clipboard().setText(QString());
        QAction* copy = menuAction(label, QStringLiteral("Copy"));
        QVERIFY(copy);
        copy->trigger();
        QCOMPARE(Platform::clipboard().text(), label->text());
        QApplication::activePopupWidget()->close();
    }

    // On a wide window the rows of a list keep a readable width, centred.
    void wideWindowKeepsRowsReadable_data() {
        QTest::addColumn<QStringList>("way");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("row");
        QTest::newRow("alerts") << QStringList{QStringLiteral("alertsOption")} << QStringLiteral("alertsScreen")
                                << QStringLiteral("alertCard");
        QTest::newRow("admit cards") << QStringList{QStringLiteral("admitCardOption")}
                                     << QStringLiteral("admitCardScreen") << QStringLiteral("examCard");
        QTest::newRow("semesters") << QStringList{QStringLiteral("booksOption"), QStringLiteral("courseTypeCard"),
                                                  QStringLiteral("courseCard")}
                                   << QStringLiteral("semestersScreen") << QStringLiteral("semestersCard");
        QTest::newRow("updates") << QStringList{QStringLiteral("rail_updatesDestination")}
                                 << QStringLiteral("updatesScreen") << QStringLiteral("postCard");
        QTest::newRow("chat") << QStringList{QStringLiteral("aiCard")} << QStringLiteral("chatScreen")
                              << QStringLiteral("messageBubble");
        QTest::newRow("chat input") << QStringList{QStringLiteral("aiCard")} << QStringLiteral("chatScreen")
                                    << QStringLiteral("messageInput");
    }

    void wideWindowKeepsRowsReadable() {
        QFETCH(QStringList, way);
        QFETCH(QString, screen);
        QFETCH(QString, row);
        m_app.reset();
        // 1920 wide makes any stretching of the rows show. The scope guard restores 1280 x 800 on
        // every exit, including an early return from a failed QVERIFY.
        m_app.window().resize(1920, 1000);
        const auto restore = qScopeGuard([this] { m_app.window().resize(1280, 800); });
        for (const QString& step : way)
            QVERIFY2(waitAndClick(m_app, step), qPrintable(step));
        QTRY_COMPARE_WITH_TIMEOUT(shownScreenName(), screen, 10000);
        // At depth 1 the visible page is home's current destination; deeper, it is the screen
        // pushed on top.
        QWidget* shown = m_app.navigator()->depth() > 1 ? m_app.navigator()->top() : m_app.home().currentDestination();
        QWidget* first = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each poll dismisses the offer to continue an earlier chat, which would otherwise
                // cover the chat's rows.
                startNewChatWhenOffered();
                first = m_app.visibleChild(row, shown);
                return first != nullptr;
            },
            20000));
        // A short pause lets the layout settle before the geometry is measured.
        QTest::qWait(100);
        const QRect inWindow(first->mapTo(&m_app.window(), QPoint(0, 0)), first->size());
        const QRect area(shown->mapTo(&m_app.window(), QPoint(0, 0)), shown->size());
        // No row may be wider than Tokens::readableWidth, whatever the window's width.
        QVERIFY2(inWindow.width() <= Tokens::readableWidth,
                 qPrintable(QStringLiteral("%1 px wide").arg(inWindow.width())));
        // Centred in the screen's area (a scroll bar may take a few pixels on the right).
        const int leftGap = inWindow.left() - area.left();
        const int rightGap = area.right() - inWindow.right();
        // Up to 24 px of difference allows for a scroll bar: a left gap of 400 with a right gap of
        // 388 differs by 12 and passes.
        QVERIFY2(qAbs(leftGap - rightGap) <= 24, qPrintable(QStringLiteral("%1 | %2").arg(leftGap).arg(rightGap)));
    }

    // A long name wraps on the ID card: the card, the Account row and the Edit button stay inside the
    // window at narrow and middle widths.
    void longNameStaysOnTheIdCard_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("420 px") << 420;
        QTest::newRow("900 px") << 900;
    }

    void longNameStaysOnTheIdCard() {
        QFETCH(int, width);
        m_app.reset();
        const auto restore = qScopeGuard([this] {
            m_app.window().resize(1280, 800);
            Preferences::setString(QStringLiteral("name"), QStringLiteral("Asha Verma"));
        });
        // A name far longer than one line at either width, so it must wrap. The scope guard puts
        // back the usual name and size.
        Preferences::setString(QStringLiteral("name"),
                               QStringLiteral("Venkata Lakshmi Narasimha Subrahmanya Bhagyashree Chandrasekharan "
                                              "Ramaswamy Iyengar Thiruvananthapuram Kumaraswamy Venkataraghavan"));
        m_app.window().resize(width, 800);
        // Resizing may take effect later, so the test waits before choosing the navigation
        // control.
        QTRY_COMPARE(m_app.window().width(), width);
        // Below 600 px the profile is reached through the bottom bar's control, at wider sizes
        // through the rail's.
        const QString profile =
            width < 600 ? QStringLiteral("bar_profileDestination") : QStringLiteral("rail_profileDestination");
        QVERIFY(waitAndClick(m_app, profile));
        QTRY_COMPARE(shownScreenName(), QStringLiteral("profileScreen"));
        // Lets the wrapped name lay out before the parts' positions are read.
        QTest::qWait(200);
        const QRect window = m_app.window().rect();
        for (const QString& name :
             {QStringLiteral("idCard"), QStringLiteral("adminLoginRow"), QStringLiteral("editIdButton")}) {
            QWidget* part = m_app.visibleChild(name);
            QVERIFY2(part, qPrintable(name));
            const QRect inWindow(part->mapTo(&m_app.window(), QPoint(0, 0)), part->size());
            // Each part must start at or after the window's left edge and end by its right edge.
            QVERIFY2(inWindow.left() >= 0 && inWindow.right() <= window.right(),
                     qPrintable(QStringLiteral("%1 runs from %2 to %3 in a window %4 wide")
                                    .arg(name)
                                    .arg(inWindow.left())
                                    .arg(inWindow.right())
                                    .arg(window.width())));
        }
        // The whole name shows: wrapped inside the label, nothing cut off.
        auto* name = qobject_cast<QLabel*>(m_app.visibleChild(QStringLiteral("nameValue")));
        QVERIFY(name);
        // The label's contents width is fixed and the height is left open at 100000, so the rect
        // gives the height the wrapped name needs, which must fit the label.
        const QRect needed = name->fontMetrics().boundingRect(QRect(0, 0, name->contentsRect().width(), 100000),
                                                              Qt::TextWordWrap, name->text());
        QVERIFY2(needed.width() <= name->contentsRect().width() && needed.height() <= name->contentsRect().height(),
                 qPrintable(QStringLiteral("the name needs %1 x %2, has %3 x %4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(name->contentsRect().width())
                                .arg(name->contentsRect().height())));
    }

    // A search that leaves one post shows it as the same card as in the full list, not stretched.
    void singleSearchResultKeepsItsCardSize() {
        m_app.reset();
        QVERIFY(waitAndClick(m_app, QStringLiteral("rail_updatesDestination")));
        QTRY_COMPARE(shownScreenName(), QStringLiteral("updatesScreen"));
        QWidget* feed = m_app.home().currentDestination();
        // More than one card is needed, so the first card's height is its height within a full
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(feed->findChildren<QWidget*>(QStringLiteral("postCard")).size() > 1, 15000);
        QTest::qWait(100);
        QWidget* first = m_app.visibleChild(QStringLiteral("postCard"), feed);
        const int fullListHeight = first->height();
        const QString title =
            qobject_cast<QLabel*>(first->findChild<QWidget*>(QStringLiteral("postCardTitle")))->text();

        auto* search = qobject_cast<QLineEdit*>(m_app.visibleChild(QStringLiteral("searchPostsField"), feed));
        QVERIFY(search);
        // Searching by the first card's own title should leave only that card visible.
        search->setText(title);
        // Filtered cards stay children but are hidden, so only the visible ones are counted.
        QTRY_COMPARE(visibleCount(feed, QStringLiteral("postCard")), 1);
        QTest::qWait(100);
        QWidget* only = m_app.visibleChild(QStringLiteral("postCard"), feed);
        QVERIFY2(
            qAbs(only->height() - fullListHeight) <= 2,
            qPrintable(QStringLiteral("%1 px high alone, %2 in the list").arg(only->height()).arg(fullListHeight)));
        // Clears the search so the feed is not left filtered.
        search->clear();
    }

    // A post's picture shows whole in the detail screen: nothing of it (its own caption) is cut off.
    void postPictureShowsWhole() {
        m_app.reset();
        QVERIFY(waitAndClick(m_app, QStringLiteral("rail_updatesDestination")));
        QTRY_COMPARE(shownScreenName(), QStringLiteral("updatesScreen"));
        QWidget* feed = m_app.home().currentDestination();
        QTRY_VERIFY_WITH_TIMEOUT(visibleCount(feed, QStringLiteral("postCard")) > 1, 15000);
        NetworkImage* picture = nullptr;
        // The sample feed has one post with a picture: open each until it shows.
        for (int i = 0; !picture && i < visibleCount(feed, QStringLiteral("postCard")); ++i) {
            QList<QWidget*> cards;
            for (QWidget* card : feed->findChildren<QWidget*>(QStringLiteral("postCard")))
                if (card->isVisible())
                    cards.append(card);
            QTest::mouseClick(cards.at(i), Qt::LeftButton, {}, cards.at(i)->rect().center());
            QTRY_COMPARE(shownScreenName(), QStringLiteral("postDetailScreen"));
            picture = m_app.navigator()->top()->findChild<NetworkImage*>(QStringLiteral("postPicture"));
            if (!picture) {
                // No picture on this post, so back to the feed and on to the next card.
                m_app.navigator()->pop();
                QTRY_COMPARE(m_app.navigator()->depth(), 1);
            }
        }
        QVERIFY2(picture, "no post with a picture");
        QTRY_COMPARE_WITH_TIMEOUT(picture->state(), NetworkImage::State::Ready, 15000);
        QTest::qWait(100);

        // Both images are converted to RGB32 so that pixel() reads them the same way.
        const QImage source = picture->image().convertToFormat(QImage::Format_RGB32);
        const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture as it would be drawn whole and centred. A 800 x 400 source in a 400 x 300
        // widget becomes 400 x 200, so the cut below starts at y = (300 - 200) / 2 = 50.
        const QSize fit = source.size().scaled(shown.size(), Qt::KeepAspectRatio);
        const QImage expected = source.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage drawn =
            shown.copy(QRect(QPoint((shown.width() - fit.width()) / 2, (shown.height() - fit.height()) / 2), fit));
        QCOMPARE(drawn.size(), expected.size());
        // qint64 holds the sum of the channel differences over every pixel without overflow.
        qint64 difference = 0;
        for (int y = 0; y < fit.height(); ++y)
            for (int x = 0; x < fit.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        // The mean absolute difference per channel; under 12 out of 255 allows for scaling
        // differences while a cropped or stretched picture would exceed it.
        const double perChannel = double(difference) / (3.0 * fit.width() * fit.height());
        QVERIFY2(perChannel < 12.0, qPrintable(QStringLiteral("the shown picture differs from the whole picture by "
                                                              "%1 a channel")
                                                   .arg(perChannel)));
    }

private:
    // findChildren searches all descendants, including hidden ones, so each widget is counted only
    // if it is visible.
    static int visibleCount(QWidget* root, const QString& objectName) {
        int count = 0;
        for (QWidget* widget : root->findChildren<QWidget*>(objectName))
            count += widget->isVisible() ? 1 : 0;
        return count;
    }

    // Right-clicks `label` and finds the action of that text in the menu that opens.
    static QAction* menuAction(QLabel* label, const QString& text) {
        // A mouse context-menu event at the label's centre, with the matching global position, so
        // the menu opens as it would on a right-click.
        QContextMenuEvent click(QContextMenuEvent::Mouse, label->rect().center(),
                                label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &click);
        // The menu opens as a popup; no popup menu within 2 s means no action can be found.
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000))
            return nullptr;
        const QList<QAction*> actions = qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions();
        for (QAction* action : actions)
            if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        return nullptr;
    }

    // The chat offers to continue an earlier chat when there is one: a new one is started.
    void startNewChatWhenOffered() {
        // dialogButton1 is the option that starts a new chat; with no dialog shown, nothing
        // happens.
        if (QWidget* options = m_app.visibleChild(QStringLiteral("chatOptionsDialog")))
            if (auto* startNew = options->findChild<QAbstractButton*>(QStringLiteral("dialogButton1")))
                startNew->click();
    }

    QString shownScreenName() {
        // Uses the same rule as the readable-width test: at depth 1 the shown page is home's
        // current destination.
        QWidget* shown = m_app.navigator()->depth() > 1 ? m_app.navigator()->top() : m_app.home().currentDestination();
        return shown ? shown->objectName() : QString();
    }

    // Opens the assistant from the home screen, waits for its greeting (the chat is then saved) and
    // opens the history drawer.
    bool openChatHistory() {
        if (!m_app.click(QStringLiteral("aiCard")))
            return false;
        // The chat screen is pushed after the click, so its name on top is awaited before the cast
        // below.
        if (!QTest::qWaitFor([&] { return m_app.navigator()->top()->objectName() == QLatin1String("chatScreen"); },
                             10000))
            return false;
        auto* chat = qobject_cast<ChatScreen*>(m_app.navigator()->top());
        // Ready when loading has ended and at least one chat is saved, so the drawer has a row to
        // focus. The offer to continue a chat is dismissed on each poll.
        const bool greeted = QTest::qWaitFor(
            [&] {
                startNewChatWhenOffered();
                return !chat->isInitialLoading() && !chat->state().isNewChatLoading() &&
                       !chat->state().chats().isEmpty();
            },
            20000);
        if (!greeted)
            return false;
        // A short pause before the menu button is clicked.
        QTest::qWait(300);
        return waitAndClick(m_app, QStringLiteral("menuButton")) &&
               QTest::qWaitFor([&] { return m_app.visibleChild(QStringLiteral("historyDrawer")) != nullptr; }, 5000);
    }

    // Shared by all tests; each one calls reset() instead of starting a new app.
    SampleApp m_app;
};

QTEST_MAIN(TestWindowManners)
#include "tst_WindowManners.moc"
