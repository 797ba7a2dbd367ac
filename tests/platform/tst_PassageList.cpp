#include "platform/ui/PassageList.h"

#include <QScrollBar>
#include <QTest>

// A list of found passages given new entries: it must show exactly the new entries, and while a
// search's results grow (again and again while documents are indexed) the result the student is
// on and the place they scrolled to stay where they are.
class PassageListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsExactlyTheNewEntries_data();
    void showsExactlyTheNewEntries();
    void growingResultsKeepTheCurrentEntryAndTheScroll();

private:
    static QList<PassageList::Entry> entries(const QString& titles) {
        QList<PassageList::Entry> list;
        for (const QString& title : titles.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list.append({title, QStringLiteral("Page 1"), {{QStringLiteral("about ")}, {title, true}}});
        return list;
    }

    static QStringList shown(const PassageList& list) {
        QStringList rows;
        for (int row = 0; row < list.count(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            rows.append(index.data(Qt::DisplayRole).toString() + QLatin1Char('|') +
                        index.data(PassageList::CaptionRole).toString() + QLatin1Char('|') +
                        index.data(PassageList::PassageRole).toString() + QLatin1Char('|') +
                        index.data(Qt::AccessibleTextRole).toString());
        }
        return rows;
    }
};

void PassageListTest::showsExactlyTheNewEntries_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("first results") << ""
                                   << "a b c";
    QTest::newRow("one more at the end") << "a b c"
                                         << "a b c d";
    QTest::newRow("one more in the middle") << "a b c"
                                            << "a x b c";
    QTest::newRow("one more at the top") << "a b c"
                                         << "x a b c";
    QTest::newRow("one gone") << "a b c"
                              << "a c";
    QTest::newRow("order changed") << "a b c d"
                                   << "a c b d";
    QTest::newRow("all different") << "a b c"
                                   << "x y";
    QTest::newRow("the same") << "a b c"
                              << "a b c";
    QTest::newRow("a repeated title") << "a b"
                                      << "a a b";
    QTest::newRow("none left") << "a b c"
                               << "";
}

void PassageListTest::showsExactlyTheNewEntries() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    PassageList list;
    list.setEntries(entries(before));

    list.setEntries(entries(after));

    PassageList fresh;
    fresh.setEntries(entries(after));
    QCOMPARE(shown(list), shown(fresh));
}

void PassageListTest::growingResultsKeepTheCurrentEntryAndTheScroll() {
    QStringList titles;
    for (int n = 0; n < 40; ++n)
        titles.append(QStringLiteral("r%1").arg(n));
    PassageList list;
    list.resize(400, 300);
    list.setEntries(entries(titles.join(QLatin1Char(' '))));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Long lists are laid out a few rows at a time.
    QTRY_VERIFY(list.visualRect(list.model()->index(39, 0)).isValid());
    list.setCurrentIndex(list.model()->index(20, 0));
    list.scrollTo(list.currentIndex(), QAbstractItemView::PositionAtTop);
    QVERIFY(list.verticalScrollBar()->value() > 0);
    const int scrolled = list.verticalScrollBar()->value();

    // A new document brings a result below the one the student is on, and one at the end.
    titles.insert(30, QStringLiteral("new"));
    titles.append(QStringLiteral("last"));
    list.setEntries(entries(titles.join(QLatin1Char(' '))));
    QTest::qWait(100);

    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("r20"));
    QCOMPARE(list.verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(PassageListTest)
#include "tst_PassageList.moc"
