/*
 * Drives a Navigator stack of screens and the overlays over it (dialogs, bottom sheets, drawers)
 * through Qt Test slots. Each slot builds its own shown navigator with makeNavigator, and it is
 * deleted when the slot ends. ModeScreen counts back requests and can refuse one. BuiltScreen
 * records the parent it had while being built and counts style changes on an inner field. The
 * tests check that back keys, the mouse back button and back() act on the topmost overlay before
 * the top screen, that focus and the accessibility tree stay inside an open overlay, and that
 * deleting the navigator destroys its screens, overlays and message bars at once.
 */
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Theme.h"

namespace {
// A screen that can refuse the back action, like a list in selection mode.
class ModeScreen final : public Screen {
public:
    // The object name "field" gives the tests a focusable control to send keys to and to compare
    // focus against.
    explicit ModeScreen(const QString& name) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(field);
    }
    // Returning true lets the navigator close the screen. With refuse set, only the first request
    // returns false, and it clears refuse: with refuse true, the first back leaves asked at 1 and
    // the depth unchanged, and the second back sets asked to 2 and closes the screen.
    bool handleBackRequest() override {
        ++asked;
        if (!refuse)
            return true;
        refuse = false; // leaves its mode; the next back closes it
        return false;
    }
    bool refuse = false;
    int asked = 0;
    QLineEdit* field;
};

// A screen that notes where it was built, with a screen of its own inside and a field that counts the
// times it is styled anew.
class BuiltScreen final : public Screen {
public:
    // parentWidget() is read while the screen is still being built;
    // screensOpenedByTypeAreBuiltInTheWindow expects it to be the navigator under pushNew or
    // replaceNew and null under a plain new.
    BuiltScreen()
        : parentWhenBuilt(parentWidget())
        , inner(new Screen) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(inner);
        field = new QLineEdit(inner);
        // The filter goes on before show(), so every StyleChange the field gets from then on is
        // counted, including any caused by pushing the screen.
        field->installEventFilter(&restyles);
        show(); // as a stacked page is shown while its screen is built: styled here
    }
    struct RestyleCounter final : QObject {
        int count = 0;
        // Returns false so the field still handles every event; the comparison adds 1 for a
        // StyleChange and 0 otherwise.
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::StyleChange;
            return false;
        }
    } restyles;
    QWidget* parentWhenBuilt;
    Screen* inner;
    QLineEdit* field = nullptr;
};

// Selects the overlay openOverlay builds; Q_DECLARE_METATYPE lets QFETCH carry it as a data
// column.
enum class OverlayKind { Dialog, Sheet, Drawer };
} // namespace

Q_DECLARE_METATYPE(OverlayKind)

class UiKitNavigationTest final : public QObject {
    Q_OBJECT

private:
    // A shown navigator with `count` screens named s0, s1, ...
    static std::unique_ptr<Navigator> makeNavigator(int count) {
        // The returned unique_ptr deletes the navigator at the end of each slot, and the screens
        // pushed into it go with it.
        auto navigator = std::make_unique<Navigator>();
        navigator->resize(800, 600);
        for (int i = 0; i < count; ++i)
            navigator->push(new ModeScreen(QStringLiteral("s%1").arg(i)));
        navigator->show();
        return navigator;
    }

    // The static_cast holds only while the top screen is a ModeScreen; the slots call it only when
    // that is so.
    static ModeScreen* top(const Navigator& navigator) { return static_cast<ModeScreen*>(navigator.top()); }

    // anyWidget may be any widget inside the navigator; backClosesOverlayBeforeScreen passes a
    // screen's field and expects the overlay's parent to be the navigator itself.
    static Overlay* openOverlay(OverlayKind kind, QWidget* anyWidget) {
        Overlay* overlay = nullptr;
        switch (kind) {
        case OverlayKind::Dialog: {
            auto* dialog = new Dialog(anyWidget, QStringLiteral("Options"));
            dialog->setText(QStringLiteral("Text"));
            overlay = dialog;
            break;
        }
        case OverlayKind::Sheet:
            // A fresh QLineEdit as content gives the sheet a focusable control for the Tab checks.
            overlay = new BottomSheet(anyWidget, new QLineEdit);
            break;
        case OverlayKind::Drawer:
            overlay = new Drawer(anyWidget);
            break;
        }
        // The overlay is opened before it is returned, so callers find it as the navigator's
        // topOverlay right away.
        overlay->open();
        return overlay;
    }

private Q_SLOTS:
    // Applied once, before any slot runs.
    void initTestCase() { Theme::apply(*qApp); }

    void pushPopReplace() {
        auto navigator = makeNavigator(1);
        QSignalSpy topChanged(navigator.get(), &Navigator::topChanged);
        QPointer<Screen> bottom = navigator->top();

        auto* second = new ModeScreen(QStringLiteral("second"));
        navigator->push(second);
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->top(), second);
        QCOMPARE(second->navigator(), navigator.get());
        QVERIFY(second->isVisible());
        QVERIFY(!bottom->isVisible());

        QPointer<Screen> replaced = second;
        auto* third = new ModeScreen(QStringLiteral("third"));
        navigator->replace(third);
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->top(), third);
        // The replaced screen is deleted only once the event loop runs, so the check polls.
        QTRY_VERIFY(replaced.isNull());

        QPointer<Screen> popped = third;
        navigator->pop();
        QCOMPARE(navigator->top(), bottom.data());
        QTRY_VERIFY(popped.isNull());
        QVERIFY(bottom->isVisible());

        // The bottom screen is never popped, but it can be replaced (splash -> home).
        navigator->pop();
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(!bottom.isNull());
        auto* home = new ModeScreen(QStringLiteral("home"));
        navigator->replace(home);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->top(), home);
        QTRY_VERIFY(bottom.isNull());
        // Trace of the four signals: push second, replace with third, pop to bottom, replace with
        // home; the pop on the bottom screen changed nothing and emitted nothing.
        QCOMPARE(topChanged.count(), 4);
    }

    // A screen shown inside one on the stack (a home destination) opens screens on that stack; one built
    // under the navigator but not pushed, or inside such a screen, has no stack yet.
    void screenInsideAScreenReachesItsNavigator() {
        auto navigator = makeNavigator(1);
        auto* inner = new ModeScreen(QStringLiteral("destination"));
        // Parenting to the screen on the stack is enough for the inner screen to find the
        // navigator.
        inner->setParent(navigator->top());
        QCOMPARE(inner->navigator(), navigator.get());

        auto* unpushed = new ModeScreen(QStringLiteral("unpushed"));
        unpushed->setParent(navigator.get());
        auto* innerOfUnpushed = new ModeScreen(QStringLiteral("inner"));
        innerOfUnpushed->setParent(unpushed);
        QCOMPARE(unpushed->navigator(), nullptr);
        QCOMPARE(innerOfUnpushed->navigator(), nullptr);
    }

    // Screens opened by type are built inside the window, so pushing them restyles nothing; the one
    // screen built at that moment takes the navigator, screens inside it and later ones do not.
    void screensOpenedByTypeAreBuiltInTheWindow() {
        auto navigator = makeNavigator(1);
        auto* pushed = navigator->pushNew<BuiltScreen>();
        QCOMPARE(pushed->parentWhenBuilt, navigator.get());
        QCOMPARE(navigator->top(), pushed);
        QCOMPARE(pushed->inner->parentWidget(), pushed);
        QCOMPARE(pushed->restyles.count, 0);
        auto* replacing = navigator->replaceNew<BuiltScreen>();
        QCOMPARE(replacing->parentWhenBuilt, navigator.get());
        QCOMPARE(navigator->top(), replacing);
        QCOMPARE(replacing->restyles.count, 0);
        // A screen built after pushNew and replaceNew have returned has no parent.
        const std::unique_ptr<Screen> later(new Screen);
        QCOMPARE(later->parentWidget(), nullptr);

        // Built elsewhere, a screen is styled again with everything inside it when it is pushed.
        auto* moved = new BuiltScreen;
        // Built outside the navigator, the screen has no parent, so pushing it reparents it, and
        // the test expects a restyle.
        QCOMPARE(moved->parentWhenBuilt, nullptr);
        navigator->push(moved);
        QVERIFY(moved->restyles.count > 0);
    }

    void backAsksTheScreenFirst() {
        auto navigator = makeNavigator(2);
        ModeScreen* screen = top(*navigator);
        screen->refuse = true;

        // true means the back request was handled, whether by the screen or by closing one.
        QVERIFY(navigator->back()); // handled by the screen leaving its mode
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(screen->asked, 1);

        QVERIFY(navigator->back());
        QCOMPARE(navigator->depth(), 1);

        // The bottom screen is asked too but stays.
        QVERIFY(!navigator->back());
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(top(*navigator)->asked, 1);
    }

    void backClosesOverlayBeforeScreen_data() {
        QTest::addColumn<OverlayKind>("kind");
        QTest::newRow("dialog") << OverlayKind::Dialog;
        QTest::newRow("sheet") << OverlayKind::Sheet;
        QTest::newRow("drawer") << OverlayKind::Drawer;
    }
    void backClosesOverlayBeforeScreen() {
        QFETCH(OverlayKind, kind);
        auto navigator = makeNavigator(2);
        ModeScreen* screen = top(*navigator);
        QPointer<Overlay> overlay = openOverlay(kind, screen->field);
        QCOMPARE(overlay->parentWidget(), navigator.get());
        QCOMPARE(navigator->topOverlay(), overlay.data());
        QSignalSpy closed(overlay.data(), &Overlay::closed);
        QSignalSpy dismissed(overlay.data(), &Overlay::dismissed);

        // The overlay takes the back: closed and dismissed each fire once, the screen is never
        // asked and the depth stays at 2.
        QVERIFY(navigator->back());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(screen->asked, 0);
        QCOMPARE(navigator->topOverlay(), nullptr);
        // The closed overlay is deleted later, so the check polls.
        QTRY_VERIFY(overlay.isNull());

        QVERIFY(navigator->back());
        // With no overlay left, the next back pops the top screen.
        QCOMPARE(navigator->depth(), 1);
    }

    // Modal for the keyboard and readers: the focus moves in, Tab goes round inside, readers see only the
    // overlay, and closing gives the focus back to the control that opened it.
    void overlaysAreModalForKeyboardAndReaders_data() { backClosesOverlayBeforeScreen_data(); }
    void overlaysAreModalForKeyboardAndReaders() {
        QFETCH(OverlayKind, kind);
        auto navigator = makeNavigator(1);
        // Focus and Tab checks need the window to be active.
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        ModeScreen* screen = top(*navigator);
        screen->field->setFocus();
        QPointer<Overlay> overlay = openOverlay(kind, screen->field);
        // The drawer item and the two dialog buttons give Tab more than one stop inside the
        // overlay; the short wait lets the focus move in.
        if (kind == OverlayKind::Drawer)
            static_cast<Drawer*>(overlay.data())
                ->addItem(QStringLiteral("help"), QStringLiteral("FAQs"), QStringLiteral("faqItem"));
        if (kind == OverlayKind::Dialog) {
            static_cast<Dialog*>(overlay.data())->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject);
            static_cast<Dialog*>(overlay.data())->addButton(QStringLiteral("OK"), Dialog::Role::Accept);
        }
        QTest::qWait(50);

        // Six steps alternate, Tab on even i and Backtab on odd i, and after each one the focus
        // must still be inside the overlay.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QVERIFY2(overlay->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QStringLiteral("Tab left the overlay at step %1").arg(i)));
        }

        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(navigator.get());
        // Readers see one child of the navigator, the overlay, with the Dialog role for every
        // kind, sheet and drawer included.
        QCOMPARE(tree->childCount(), 1);
        QCOMPARE(tree->child(0)->object(), overlay.data());
        QCOMPARE(tree->child(0)->role(), QAccessible::Dialog);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(overlay.isNull());
        QCOMPARE(navigator->depth(), 1);
        // After Escape closes the overlay, the focus is back on the field that had it before the
        // overlay opened.
        QCOMPARE(QApplication::focusWidget(), screen->field);
        QVERIFY(tree->childCount() > 1 || tree->child(0)->object() != overlay.data());
    }

    // A pushed screen starts on its search field (else its first control); going back returns the focus
    // to the control that opened it.
    void pushFocusesFirstUsefulControlAndPopRestoresIt() {
        auto navigator = makeNavigator(1);
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        ModeScreen* home = top(*navigator);
        auto* opener = new Button(QStringLiteral("Open"), Button::Kind::Filled, QStringLiteral("opener"), home);
        home->layout()->addWidget(opener);
        opener->show();
        // The opener holds the focus when the next screen is pushed, so the pop has a control to
        // return the focus to.
        opener->setFocus();

        auto* searching = new Screen;
        auto* column = new QVBoxLayout(searching);
        // A button placed before the search field shows that the search field is chosen over the
        // first control.
        column->addWidget(new Button(QStringLiteral("Before"), Button::Kind::Text, QStringLiteral("before")));
        auto* search = new SearchField(QStringLiteral("Search"), QStringLiteral("search"));
        column->addWidget(search);
        navigator->push(searching);
        QTRY_COMPARE(QApplication::focusWidget(), search);

        navigator->pop();
        QCOMPARE(QApplication::focusWidget(), opener);

        auto* plain = new ModeScreen(QStringLiteral("plain"));
        navigator->push(plain);
        // Without a search field, the focus goes to the screen's first control, its field.
        QTRY_COMPARE(QApplication::focusWidget(), plain->field);
    }

    // Return and Enter press a focused push button, as Space does.
    void returnPressesAFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void returnPressesAFocusedButton() {
        QFETCH(int, key);
        QWidget window;
        auto* button = new Button(QStringLiteral("Go"), Button::Kind::Filled, QStringLiteral("go"), &window);
        window.show();
        button->setFocus();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // Each of the three keys must give exactly one click.
        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
    }

    void nonDismissibleDialogSwallowsBack() {
        auto navigator = makeNavigator(2);
        auto* dialog = new Dialog(navigator.get(), QStringLiteral("Uploading"));
        dialog->setDismissible(false);
        bool rejected = false;
        dialog->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject, [&rejected] { rejected = true; });
        dialog->open();

        // back() reports the request as handled, but a non-dismissible dialog stays open, the
        // depth stays at 2 and the Reject callback does not run.
        QVERIFY(navigator->back());
        QVERIFY(!dialog->isClosing());
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(!rejected);
    }

    void dismissalRunsTheRejectAnswer() {
        auto navigator = makeNavigator(1);
        int yes = 0;
        int no = 0;
        Dialog::question(
            navigator.get(), QStringLiteral("Delete?"), QStringLiteral("Sure?"), QStringLiteral("Yes"),
            QStringLiteral("No"), [&yes] { ++yes; }, [&no] { ++no; });
        // Escape is sent to the screen's field under the dialog; the dismissal runs the No answer
        // only.
        QTest::keyClick(top(*navigator)->field, Qt::Key_Escape);
        QCOMPARE(no, 1);
        QCOMPARE(yes, 0);

        auto* second = Dialog::question(
            navigator.get(), QStringLiteral("Delete?"), QStringLiteral("Sure?"), QStringLiteral("Yes"),
            QStringLiteral("No"), [&yes] { ++yes; }, [&no] { ++no; });
        // The test expects the last button to run the Yes answer; the click starts closing the
        // dialog.
        second->buttons().last()->click();
        QCOMPARE(yes, 1);
        QCOMPARE(no, 1);
        QVERIFY(second->isClosing());
    }

    void sheetOutsideClickFlag_data() {
        QTest::addColumn<bool>("closableOutside");
        QTest::newRow("closable") << true;
        QTest::newRow("not closable") << false;
    }
    void sheetOutsideClickFlag() {
        QFETCH(bool, closableOutside);
        auto navigator = makeNavigator(1);
        auto* sheet = new BottomSheet(navigator.get(), new QLineEdit);
        sheet->setDismissibleByOutsideClick(closableOutside);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        // At (10,10) the click lands on the scrim, above the sheet; it closes the sheet only when
        // the flag allows it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10)); // on the scrim, above the sheet
        QCOMPARE(sheet->isClosing(), closableOutside);
        // Back closes it either way.
        navigator->back();
        QVERIFY(sheet->isClosing());
    }

    void backKeysAnywhereInTheWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
    }
    void backKeysAnywhereInTheWindow() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto navigator = makeNavigator(3);
        // Escape or Alt+Left on a field deep in the top screen pops one of the three screens.
        QTest::keyClick(top(*navigator)->field, Qt::Key(key), modifiers);
        QCOMPARE(navigator->depth(), 2);
        // A plain Left arrow is the text field's, not a back action.
        QTest::keyClick(top(*navigator)->field, Qt::Key_Left);
        QCOMPARE(navigator->depth(), 2);
    }

    void mouseBackButton() {
        auto navigator = makeNavigator(2);
        QWidget* field = top(*navigator)->field;
        // The press is sent straight to the field with sendEvent, so no real pointer position is
        // needed; the navigator still pops from two screens to one.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                          Qt::BackButton, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QCOMPARE(navigator->depth(), 1);
    }

    void ctrlFAndF5ReachTheTopScreen() {
        auto navigator = makeNavigator(1);
        auto* screen = new ModeScreen(QStringLiteral("list"));
        auto* search = new SearchField(QStringLiteral("Search"), QStringLiteral("search"), screen);
        auto* page = new ScrollPage;
        auto* pull = new PullToRefresh(page, screen);
        screen->layout()->addWidget(search);
        screen->layout()->addWidget(pull);
        navigator->push(screen);
        QSignalSpy refresh(pull, &PullToRefresh::refreshRequested);

        screen->field->setFocus();
        // Ctrl+F from any control on the top screen moves the focus to that screen's search field.
        QTest::keyClick(screen->field, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasFocus());

        QTest::keyClick(search, Qt::Key_F5);
        // Trace: F5 gives request 1 and sets refreshing; Ctrl+R while refreshing gives none; after
        // finish(), Ctrl+R gives request 2.
        QCOMPARE(refresh.count(), 1);
        QVERIFY(pull->isRefreshing());
        QTest::keyClick(search, Qt::Key_R, Qt::ControlModifier); // already refreshing: no second request
        QCOMPARE(refresh.count(), 1);
        pull->finish();
        QTest::keyClick(search, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(refresh.count(), 2);
    }

    void deletingTheNavigatorClosesEverything() {
        auto navigator = makeNavigator(2);
        QPointer<Overlay> dialog = openOverlay(OverlayKind::Dialog, top(*navigator)->field);
        QPointer<Overlay> sheet = openOverlay(OverlayKind::Sheet, top(*navigator)->field);
        QPointer<MessageBar> message = MessageBar::show(top(*navigator)->field, QStringLiteral("Hello"));
        QPointer<Screen> screen = navigator->top();
        // All four QPointers are null right after reset(), with no event loop turn, so deleting
        // the navigator destroys its overlays, message bar and screens at once.
        navigator.reset();
        QVERIFY(dialog.isNull());
        QVERIFY(sheet.isNull());
        QVERIFY(message.isNull());
        QVERIFY(screen.isNull());
    }
};

// QTEST_MAIN supplies main() and the application object; the moc include is needed because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(UiKitNavigationTest)
#include "tst_UiKitNavigation.moc"
