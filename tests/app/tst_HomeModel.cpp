/*
 * Tests the home screen's data model without opening a window. It covers the width breakpoints for
 * the rail and the grid columns, the sections and options in display order, the addresses built
 * from settings, the share text and the FAQ list. initTestCase loads the settings and then
 * overrides four URLs with test hosts, so every expected address below is built from those values.
 */
#include "app/FAQ.h"
#include "app/HomeModel.h"
#include "platform/Settings.h"

#include <QTest>

class TestHomeModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        Settings::load();
        Settings::setForTesting(QStringLiteral("university.website"), QStringLiteral("https://uni.test"));
        Settings::setForTesting(QStringLiteral("university.student_management"), QStringLiteral("https://sms.test/"));
        Settings::setForTesting(QStringLiteral("codehost.asset_store"), QStringLiteral("https://store.test/main"));
        Settings::setForTesting(QStringLiteral("product.store_page"), QStringLiteral("https://apps.test/tavrin"));
    }

    // 600 is the boundary. Below it the screen uses a bottom bar; from 600 up it uses a rail. Four
    // columns start only above 600, so a width of exactly 600 gives a rail with 2 columns.
    void layoutRules_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<int>("columns");
        QTest::newRow("599: bottom bar, 2 columns") << 599 << false << 2;
        QTest::newRow("600: rail, 2 columns") << 600 << true << 2;
        QTest::newRow("601: rail, 4 columns") << 601 << true << 4;
        QTest::newRow("360") << 360 << false << 2;
    }
    void layoutRules() {
        QFETCH(int, width);
        QFETCH(bool, rail);
        QFETCH(int, columns);
        QCOMPARE(homeUsesRail(width), rail);
        QCOMPARE(homeGridColumns(width), columns);
    }

    // Section titles and each section's option labels are compared as whole lists, so both the
    // contents and the order are fixed.
    void sectionsInOrder() {
        const QList<HomeSection> sections = homeSections();
        QStringList titles;
        QList<QStringList> labels;
        for (const HomeSection& section : sections) {
            titles << section.title;
            QStringList names;
            for (const HomeOption& option : section.options)
                names << option.label;
            labels << names;
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Information"), QStringLiteral("Academic"),
                                      QStringLiteral("Administrative"), QStringLiteral("Practical & Projects")}));
        QCOMPARE(labels.at(0), (QStringList{QStringLiteral("DARNU Alerts"), QStringLiteral("All RCs Information")}));
        QCOMPARE(labels.at(1),
                 (QStringList{QStringLiteral("Books & Syllabus"), QStringLiteral("Material Status"),
                              QStringLiteral("Previous Year Papers"), QStringLiteral("Prospectus 2024")}));
        QCOMPARE(labels.at(2),
                 (QStringList{QStringLiteral("Date Sheet"), QStringLiteral("TEE Admit Card"), QStringLiteral("Results"),
                              QStringLiteral("Exam form"), QStringLiteral("Admission"), QStringLiteral("Grade Card"),
                              QStringLiteral("Student Status")}));
        QCOMPARE(labels.at(3), (QStringList{QStringLiteral("Assignment Status"), QStringLiteral("Project Status"),
                                            QStringLiteral("Practical Status"), QStringLiteral("Front page")}));
    }

    // The first three options of the fourth section share one address, built from
    // student_management. Its trailing slash is followed directly by "changeadmdata", with no
    // doubled slash. Each option keeps its own title.
    void statusOptionsShareOneAddressWithOwnTitles() {
        const HomeSection practical = homeSections().at(3);
        QStringList titles;
        for (int i = 0; i < 3; ++i) {
            const HomeOption& option = practical.options.at(i);
            QCOMPARE(option.address, QStringLiteral("https://sms.test/changeadmdata/StatusAssignment.asp"));
            titles << option.title;
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Assignment Status"), QStringLiteral("Project Status"),
                                      QStringLiteral("Practical Status")}));
    }

    // Only options that are not screens are collected. If two options shared a label, the later
    // one would replace the earlier one in the hash.
    void addressedOptions() {
        QHash<QString, QPair<QString, QString>> byLabel; // label → (address, title)
        for (const HomeSection& section : homeSections())
            for (const HomeOption& option : section.options)
                if (option.kind != HomeOption::Kind::Screen)
                    byLabel.insert(option.label, {option.address, option.title});
        QCOMPARE(byLabel.value(QStringLiteral("Results")).first,
                 QStringLiteral("https://uni.test/darnu/studentzone/results/1"));
        QCOMPARE(byLabel.value(QStringLiteral("Prospectus 2024")).first,
                 QStringLiteral("https://uni.test/userfiles/Common-Prospectus-English.pdf"));
        QCOMPARE(byLabel.value(QStringLiteral("Front page")),
                 qMakePair(QStringLiteral("https://store.test/main/assets/front-page-assignment.pdf"),
                           QStringLiteral("Assignment Front page")));
        QCOMPARE(byLabel.value(QStringLiteral("Student Status")).first,
                 QStringLiteral("https://sms.test/changeadmdata/AdmissionStatusNew.ASP"));
    }

    // The check runs both ways: every Screen option has a factory, and no other option has one.
    void everyScreenOptionNamesItsFactory() {
        for (const HomeSection& section : homeSections())
            for (const HomeOption& option : section.options)
                QVERIFY2((option.kind == HomeOption::Kind::Screen) == (option.screen != nullptr),
                         qPrintable(option.label));
    }

    void shareTextCarriesTheStorePage() {
        QCOMPARE(shareText(), QStringLiteral("Check out Tavrin app! https://apps.test/tavrin"));
    }

    // The count and the first and last questions fix the length and order of the list. The third
    // answer must mention the "Books & Syllabus" label used on the home screen.
    void faqListIsComplete() {
        QCOMPARE(faqs().size(), 18);
        QCOMPARE(faqs().first().question, QStringLiteral("What is Tavrin?"));
        QCOMPARE(faqs().last().question, QStringLiteral("Does this app provide study materials?"));
        QVERIFY(faqs().at(2).answer.contains(QStringLiteral("Books & Syllabus")));
    }
};

QTEST_GUILESS_MAIN(TestHomeModel)
#include "tst_HomeModel.moc"
