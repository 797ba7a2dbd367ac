/*
 * Table-driven check of applyIdInput. Each row gives an input kind (digits or letters), a length
 * limit, the text already in the field, the text after a keystroke or paste, and the text the
 * filter must leave.
 */
#include "accounts/IdInputFilter.h"

#include <QTest>

class TestIdInputFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filters_data();
    void filters();
};

void TestIdInputFilter::filters_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The enum travels through the table as an int, and filters() turns it back with
    // IdInput(kind).
    const int digits = int(IdInput::Digits);
    const int letters = int(IdInput::Letters);
    // A limit of 0 puts no length cap on the field, as the 13-digit enrolment row further down
    // shows.
    QTest::newRow("full stop dropped from a programme") << letters << 0 << ""
                                                        << "B.Tech"
                                                        << "BTech";
    QTest::newRow("spaces kept in a name") << letters << 0 << ""
                                           << "Asha  Rao"
                                           << "Asha  Rao";
    QTest::newRow("digits dropped from a name") << letters << 0 << ""
                                                << "R2D2 Rao"
                                                << "RD Rao";
    // Only ASCII letters pass: the accented letter is dropped, while the row above shows that
    // spaces, even doubled ones, survive.
    QTest::newRow("non-ASCII letters dropped") << letters << 0 << ""
                                               << "José"
                                               << "Jos";
    QTest::newRow("letters dropped from an enrolment number") << digits << 0 << ""
                                                              << "12ab34"
                                                              << "1234";
    QTest::newRow("pasted pincode with a space") << digits << 6 << ""
                                                 << "110 001"
                                                 << "110001";
    // With the field already at its 6-digit limit, the seventh digit is refused and the kept text
    // equals the text before, 110001.
    QTest::newRow("seventh pincode digit refused") << digits << 6 << "110001"
                                                   << "1100012"
                                                   << "110001";
    // When the only new character is rejected, the filter gives back the prior text, 11.
    QTest::newRow("letters in a pincode dropped") << digits << 6 << "11"
                                                  << "11x"
                                                  << "11";
    QTest::newRow("long enrolment number kept") << digits << 0 << ""
                                                << "1234567890123"
                                                << "1234567890123";
}

void TestIdInputFilter::filters() {
    QFETCH(int, kind);
    QFETCH(int, limit);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // The filter's return value is compared directly with the expected text. The text before the
    // edit is passed along with the edited text.
    QCOMPARE(applyIdInput(IdInput(kind), limit, before, typed), kept);
}

QTEST_GUILESS_MAIN(TestIdInputFilter)
#include "tst_IdInputFilter.moc"
