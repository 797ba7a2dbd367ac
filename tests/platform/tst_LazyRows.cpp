#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/ScrollPage.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* makeRow(int index) {
    auto* row = new Label(QStringLiteral("Row %1").arg(index + 1), Label::Role::Body);
    row->setObjectName(QStringLiteral("row"));
    row->setAccessibleName(QStringLiteral("Row %1").arg(index + 1));
    row->setMinimumHeight(40);
    return row;
}

} // namespace

class TestLazyRows final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLongListMakesOnlyWhatTheViewportReaches() {
        ScrollPage page;
        page.resize(400, 600);
        auto* rows = new LazyRows(&page, page.contentLayout());
        int made = 0;
        rows->show(2000, [&made](int index) {
            ++made;
            return makeRow(index);
        });
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(50);
        QCOMPARE(rows->count(), 2000);
        QVERIFY(rows->made() >= LazyRows::batch);
        QVERIFY2(rows->made() < 200, qPrintable(QString::number(rows->made())));
        QCOMPARE(made, rows->made());
        // The rows come in order, each as its maker built it.
        QCOMPARE(static_cast<Label*>(rows->row(0))->text(), QStringLiteral("Row 1"));
        QCOMPARE(rows->row(rows->made()), nullptr);

        // Scrolling to the end of what exists makes the next rows, and again until the list ends.
        rows->show(200, makeRow);
        QScrollBar* bar = page.verticalScrollBar();
        for (int step = 0; step < 500 && rows->made() < rows->count(); ++step) {
            const int before = rows->made();
            bar->setValue(bar->maximum());
            QTRY_VERIFY(rows->made() > before);
            // The new rows are laid out: there is room to scroll again.
            QTRY_VERIFY(bar->maximum() > bar->value());
        }
        QCOMPARE(rows->made(), 200);
        QCOMPARE(static_cast<Label*>(rows->row(199))->text(), QStringLiteral("Row 200"));
    }

    void eachBatchLetsTheWindowDrawInBetween() {
        ScrollPage page;
        page.resize(400, 600);
        page.setContentSpacing(0);
        auto* rows = new LazyRows(&page, page.contentLayout());
        // A timer that runs whenever the event loop gets a turn: drawing and input do then too.
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
        turn.start();
        QList<int> turnOfRow;
        rows->show(2000, [&](int index) {
            turnOfRow.append(turns);
            // Short rows: a screenful is several batches.
            QWidget* row = makeRow(index);
            row->setMinimumHeight(0);
            row->setFixedHeight(10);
            return row;
        });
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(100);
        QVERIFY2(rows->made() > 2 * LazyRows::batch, qPrintable(QString::number(rows->made())));
        // Rows of one batch come in one turn; the next batch waits for another turn.
        for (int first = LazyRows::batch; first + LazyRows::batch <= rows->made(); first += LazyRows::batch)
            QVERIFY2(turnOfRow.at(first + LazyRows::batch - 1) == turnOfRow.at(first) &&
                         turnOfRow.at(first) > turnOfRow.at(first - 1),
                     qPrintable(QStringLiteral("row %1").arg(first)));
    }

    void showReplacesEveryRow() {
        ScrollPage page;
        auto* rows = new LazyRows(&page, page.contentLayout());
        rows->show(5, makeRow);
        const QPointer<QWidget> old = rows->row(0);
        rows->show(3, makeRow);
        // Gone from sight at once, deleted once the event that replaced it is over.
        QVERIFY(!old.isNull() && !old->isVisibleTo(page.content()));
        QVERIFY(rows->row(0) != old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QCOMPARE(rows->made(), 3);
        QCOMPARE(page.content()->findChildren<Label*>(QStringLiteral("row")).size(), 3);
        rows->show(0, makeRow);
        QCOMPARE(rows->made(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.content()->findChildren<Label*>(QStringLiteral("row")).isEmpty());
    }

    void rowsMadeBeforeTheListIsShownAppearWithIt() {
        ScrollPage page;
        auto* rows = new LazyRows(&page, page.contentLayout());
        rows->show(3, makeRow);
        QVERIFY(!rows->row(0)->isVisible());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (int i = 0; i < 3; ++i)
            QVERIFY(rows->row(i)->isVisible());
        // A list on screen shows new rows at once, without waiting for the event loop.
        rows->show(2, makeRow);
        QVERIFY(rows->row(1)->isVisible());
    }

    void makeUpToReachesARowWithoutScrolling() {
        ScrollPage page;
        auto* rows = new LazyRows(&page, page.contentLayout());
        rows->show(100, makeRow);
        rows->makeUpTo(79);
        QCOMPARE(rows->made(), 80);
        rows->makeUpTo(1000);
        QCOMPARE(rows->made(), 100);
    }

    void assistiveTechnologySeesAListOfNamedItems() {
        ScrollPage page;
        auto* rows = new LazyRows(&page, page.contentLayout());
        rows->show(3, makeRow);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.content());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* item = list->child(i);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Row %1").arg(i + 1));
            // The row inside keeps its own role and name.
            QCOMPARE(item->childCount(), 1);
            QCOMPARE(item->child(0)->text(QAccessible::Name), QStringLiteral("Row %1").arg(i + 1));
        }
    }
};

QTEST_MAIN(TestLazyRows)
#include "tst_LazyRows.moc"
