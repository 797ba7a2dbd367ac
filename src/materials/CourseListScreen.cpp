/*
 * Lists the courses of one course type as numbered cards, with a name search and a pull-to-refresh
 * gesture. m_courses keeps the full list and m_shown the filtered one. redraw switches the stack
 * between the spinner, the empty state and the list, depending on m_loading and m_shown.
 * Refreshing fetches nothing: it only shows the spinner until the single-shot timer fires. The
 * floating button opens a sheet with a new request form; the form's send signal leads to
 * validation and an asynchronous send of its message.
 */
#include "CourseListScreen.h"

#include "CourseRequest.h"
#include "CourseRequestForm.h"
#include "EntryCard.h"
#include "SemestersScreen.h"
#include "cloud/TelegramClient.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/TextFilter.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Tokens.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// m_shown starts as the whole list, so the first redraw shows every course before anything is
// typed.
CourseListScreen::CourseListScreen(const QString& courseType, const QList<Course>& courses, QWidget* parent)
    : Screen(parent)
    , m_courseType(courseType)
    , m_courses(courses)
    , m_shown(courses)
    , m_search(new SearchField(QString(), QStringLiteral("courseSearch"), this))
    , m_stack(new QStackedWidget(this))
    , m_spinner(new CenteredSpinner(m_stack))
    , m_empty(new EmptyState(QString(), m_stack))
    , m_list(new ScrollPage)
    , m_pull(new PullToRefresh(m_list, m_stack))
    , m_refreshTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("courseListScreen"));
    auto* scaffold = new Scaffold(this, courseType + QStringLiteral(" Courses"));
    m_search->setLabel(QStringLiteral("Search Courses"));
    m_search->setAccessibleName(QStringLiteral("Search Courses"));
    scaffold->addSearchBar(m_search);
    scaffold->setBody(m_stack);
    // Each change filters the full list again, so clearing the search brings back every course.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { filterCourses(text); });
    // fillStack must run before redraw, because it creates m_rows and redraw uses it.
    fillStack();
    prepareRefreshTimer();
    addRequestButton();
    redraw();
}

void CourseListScreen::fillStack() {
    m_spinner->setObjectName(QStringLiteral("loadingView"));
    m_empty->setObjectName(QStringLiteral("emptyView"));
    m_list->setObjectName(QStringLiteral("courseList"));
    m_rows = new LazyRows(m_list, m_list->contentLayout());
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);
    m_list->contentLayout()->setSpacing(12);
    // Room under the last card for the floating button.
    m_list->contentLayout()->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, 88);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_pull);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { refreshCourses(); });
}

void CourseListScreen::prepareRefreshTimer() {
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(2000);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // When the wait ends, the flag and the pull indicator are cleared, and redraw then picks
        // the list or the empty view again.
        m_loading = false;
        m_pull->finish();
        redraw();
    });
}

void CourseListScreen::addRequestButton() {
    auto* request = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("Your course not listed?"),
                                             QStringLiteral("requestCourseButton"), this);
    request->setLabel(QStringLiteral("Your course not listed?"));
    connect(request, &QAbstractButton::clicked, this, [this] { showAddCourseBottomSheet(); });
}

void CourseListScreen::setRefreshDelay(int ms) {
    m_refreshTimer->setInterval(ms);
}

void CourseListScreen::filterCourses(const QString& text) {
    const TextFilter filter(text);
    m_shown.clear();
    // The order of m_courses is kept; if no course matches, m_shown ends up empty and redraw shows
    // the empty view.
    for (const Course& course : std::as_const(m_courses)) {
        if (filter.matches(course.name))
            m_shown.append(course);
    }
    redraw();
}

void CourseListScreen::refreshCourses() {
    m_loading = true;
    redraw();
    m_refreshTimer->start();
}

void CourseListScreen::redraw() {
    // The spinner outranks everything, so a search typed during a refresh only appears after the
    // timer fires.
    if (m_loading) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    // The text depends on the full list: with courses listed but none matching it reads as a
    // failed search, and with no courses at all it says none are listed.
    if (m_shown.isEmpty()) {
        // The picture alone left a student guessing whether the list is empty or the search found nothing.
        m_empty->setText(m_courses.isEmpty() ? QStringLiteral("No courses listed yet")
                                             : QStringLiteral("No courses match your search"));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The count and the card factory both come from m_shown, so every index passed to the factory
    // lies between 0 and its size minus one.
    m_rows->show(int(m_shown.size()), [this](int index) { return makeCourseCard(index); });
    m_stack->setCurrentWidget(m_pull);
}

QWidget* CourseListScreen::makeCourseCard(int index) {
    // This is a copy, not a reference, so the click handler keeps its own name and address even
    // after m_shown is filtered again.
    const Course course = m_shown[index];
    auto* card = new EntryCard(index + 1, course.name, Tokens::green100, Tokens::green800);
    card->setObjectName(QStringLiteral("courseCard"));
    connect(card, &Card::clicked, this,
            [this, course] { Navigator::of(this)->pushNew<SemestersScreen>(course.name, course.url); });
    return card;
}

// This is null before any sheet opens, and null again once the form is destroyed, since m_form is
// a guarded pointer.
CourseRequestForm* CourseListScreen::requestForm() const {
    return m_form;
}

void CourseListScreen::showAddCourseBottomSheet() {
    // Each opening creates a new form and sheet, and m_sheet and m_form then point at the newest
    // ones.
    auto* form = new CourseRequestForm;
    auto* sheet = new BottomSheet(this, form);
    sheet->setObjectName(QStringLiteral("courseRequestSheet"));
    sheet->setAccessibleName(QStringLiteral("Request to Add a Course"));
    m_sheet = sheet;
    m_form = form;
    connect(form, &CourseRequestForm::sendRequested, this, [this, form] { sendMessage(form); });
    sheet->open();
    form->courseName()->edit()->setFocus();
}

void CourseListScreen::sendMessage(CourseRequestForm* form) {
    if (!form->validate())
        return;
    // No relay to send through: none is set, and no Firebase project names one.
    if (TelegramClient::methodUrl(QStringLiteral("sendMessage")).isEmpty()) {
        MessageBar::show(this, QStringLiteral("Error: Missing Telegram configuration"));
        return;
    }
    // This is a guarded copy of the current sheet; the reply may arrive after the sheet is gone,
    // and then nothing is closed.
    QPointer<BottomSheet> sheet = m_sheet;
    TelegramClient::sendMessage(form->message(), this, [this, sheet](const HttpResponse& response) {
        if (!response.hasAnswer()) {
            // The request never left: the sheet stays as it is for another try.
            reportUncaught(QStringLiteral("CourseListScreen.sendMessage"), response.errorText);
            return;
        }
        // Only status 200 counts as success; any other answered status, even another 2xx, shows
        // the failure text and leaves the sheet open.
        if (response.status == 200) {
            MessageBar::show(this, QStringLiteral("Request sent successfully"));
            if (sheet && !sheet->isClosing())
                sheet->close();
        } else {
            MessageBar::show(this, QStringLiteral("Failed to send request. Please try again."));
        }
    });
}
