/*
 * Supplies the home screen's data and layout rules as plain values: the rail-or-bar width test,
 * the option-grid column count, the four option sections, the four navigation destinations and the
 * share text. Options come from two builders. screenOption ties a card to a HomeTargets member
 * that holds a screen factory; webOption stores an address and a title and marks the option Pdf or
 * WebPage from the address. Addresses are read from Settings on every call to homeSections(), so a
 * changed setting shows the next time the home content is rebuilt. HomePage reads these lists by
 * index, so their order is the order on screen.
 */
#include "app/HomeModel.h"

#include "platform/Address.h"
#include "platform/Settings.h"
#include "platform/ui/Tokens.h"

// Inclusive: at exactly Tokens::railBreakpoint the rail is used, and one pixel less gives the
// bottom bar.
bool homeUsesRail(int bodyWidth) {
    return bodyWidth >= Tokens::railBreakpoint;
}

// Strictly greater than 600, so a content width of 600 gives 2 columns and 601 gives 4.
int homeGridColumns(int contentWidth) {
    return contentWidth > 600 ? 4 : 2;
}

namespace {

// Keeps a pointer to a HomeTargets member rather than the factory itself. HomePage looks it up on
// HomeTargets::instance() at click time, so a factory set after the sections are built is still
// used.
HomeOption screenOption(const QString& label, const QString& icon, const QString& objectName,
                        HomeTargets::ScreenFactory HomeTargets::*screen) {
    HomeOption option;
    option.label = label;
    option.icon = icon;
    option.objectName = objectName;
    option.kind = HomeOption::Kind::Screen;
    option.screen = screen;
    return option;
}

// The kind is decided once, here, from the address: an address that isPdfAddress accepts becomes
// Kind::Pdf, and any other becomes Kind::WebPage. HomePage currently sends both kinds to the same
// web-view call.
HomeOption webOption(const QString& label, const QString& icon, const QString& objectName, const QString& address,
                     const QString& title) {
    HomeOption option;
    option.label = label;
    option.icon = icon;
    option.objectName = objectName;
    option.kind = isPdfAddress(address) ? HomeOption::Kind::Pdf : HomeOption::Kind::WebPage;
    option.address = address;
    option.title = title;
    return option;
}

} // namespace

QList<HomeSection> homeSections() {
    // Read once and shared by three options, so Assignment, Project and Practical Status all open
    // the same page, each under its own title.
    const QString statusAssignment = Settings::address(QStringLiteral("university.student_management"),
                                                       QStringLiteral("/changeadmdata/StatusAssignment.asp"));
    // Each brace group is a title, a colour and a list of options, in the field order of
    // HomeSection.
    return {
        {QStringLiteral("Information"),
         Tokens::sectionInformation,
         {
             screenOption(QStringLiteral("DARNU Alerts"), QStringLiteral("add_alert"), QStringLiteral("alertsOption"),
                          &HomeTargets::alerts),
             screenOption(QStringLiteral("All RCs Information"), QStringLiteral("place"),
                          QStringLiteral("rcInformationOption"), &HomeTargets::rcWebsites),
         }},
        {QStringLiteral("Academic"),
         Tokens::sectionAcademic,
         {
             screenOption(QStringLiteral("Books & Syllabus"), QStringLiteral("menu_book"),
                          QStringLiteral("booksOption"), &HomeTargets::books),
             screenOption(QStringLiteral("Material Status"), QStringLiteral("shopping_bag"),
                          QStringLiteral("materialStatusOption"), &HomeTargets::materialStatus),
             webOption(QStringLiteral("Previous Year Papers"), QStringLiteral("hourglass_empty"),
                       QStringLiteral("previousPapersOption"),
                       Settings::address(QStringLiteral("university.webservices"), QStringLiteral("/Pre-Question/")),
                       QStringLiteral("Previous Year Papers")),
             webOption(QStringLiteral("Prospectus 2024"), QStringLiteral("library_books"),
                       QStringLiteral("prospectusOption"),
                       Settings::address(QStringLiteral("university.website"),
                                         QStringLiteral("/userfiles/Common-Prospectus-English.pdf")),
                       QStringLiteral("Prospectus 2024")),
         }},
        {QStringLiteral("Administrative"),
         Tokens::sectionAdministrative,
         {
             screenOption(QStringLiteral("Date Sheet"), QStringLiteral("event"), QStringLiteral("dateSheetOption"),
                          &HomeTargets::dateSheet),
             screenOption(QStringLiteral("TEE Admit Card"), QStringLiteral("add_card"),
                          QStringLiteral("admitCardOption"), &HomeTargets::admitCard),
             webOption(QStringLiteral("Results"), QStringLiteral("insert_chart"), QStringLiteral("resultsOption"),
                       Settings::address(QStringLiteral("university.website"),
                                         QStringLiteral("/darnu/studentzone/results/1")),
                       QStringLiteral("Results")),
             webOption(QStringLiteral("Exam form"), QStringLiteral("edit"), QStringLiteral("examFormOption"),
                       Settings::address(QStringLiteral("university.exam_portal")), QStringLiteral("Exam form")),
             webOption(QStringLiteral("Admission"), QStringLiteral("school"), QStringLiteral("admissionOption"),
                       Settings::address(QStringLiteral("university.admission_portal")), QStringLiteral("Admission")),
             webOption(QStringLiteral("Grade Card"), QStringLiteral("star"), QStringLiteral("gradeCardOption"),
                       Settings::address(QStringLiteral("university.gradecard"), QStringLiteral("/gradecard/")),
                       QStringLiteral("Grade Card")),
             webOption(QStringLiteral("Student Status"), QStringLiteral("person"),
                       QStringLiteral("studentStatusOption"),
                       Settings::address(QStringLiteral("university.student_management"),
                                         QStringLiteral("/changeadmdata/AdmissionStatusNew.ASP")),
                       QStringLiteral("Student Status")),
         }},
        {QStringLiteral("Practical & Projects"),
         Tokens::sectionPractical,
         {
             webOption(QStringLiteral("Assignment Status"), QStringLiteral("start"),
                       QStringLiteral("assignmentStatusOption"), statusAssignment, QStringLiteral("Assignment Status")),
             webOption(QStringLiteral("Project Status"), QStringLiteral("assignment"),
                       QStringLiteral("projectStatusOption"), statusAssignment, QStringLiteral("Project Status")),
             webOption(QStringLiteral("Practical Status"), QStringLiteral("science"),
                       QStringLiteral("practicalStatusOption"), statusAssignment, QStringLiteral("Practical Status")),
             webOption(QStringLiteral("Front page"), QStringLiteral("keyboard_return"),
                       QStringLiteral("frontPageOption"),
                       Settings::address(QStringLiteral("codehost.asset_store"),
                                         QStringLiteral("assets/front-page-assignment.pdf")),
                       QStringLiteral("Assignment Front page")),
         }},
    };
}

// Index 0 is Home with a null factory. HomePage selects index 0 at start and builds its own
// content whenever the factory is null, so moving Home away from index 0 changes what opens first.
QList<HomeDestination> homeDestinations() {
    return {
        {QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("homeDestination"), nullptr},
        {QStringLiteral("Updates"), QStringLiteral("notifications"), QStringLiteral("updatesDestination"),
         &HomeTargets::updates},
        {QStringLiteral("Downloads"), QStringLiteral("download"), QStringLiteral("downloadsDestination"),
         &HomeTargets::downloads},
        {QStringLiteral("Profile"), QStringLiteral("person"), QStringLiteral("profileDestination"),
         &HomeTargets::profile},
    };
}

// Built on each call from the current product.store_page setting, with no separator beyond the
// space that ends the prefix.
QString shareText() {
    return QStringLiteral("Check out Tavrin app! ") + Settings::value(QStringLiteral("product.store_page"));
}
