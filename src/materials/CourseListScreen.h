#pragma once

#include "CourseCatalogue.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QPointer>
#include <QString>

class BottomSheet;
class CourseRequestForm;
class EmptyState;
class LazyRows;
class PullToRefresh;
class QStackedWidget;
class QTimer;
class ScrollPage;
class SearchField;

// The courses of one course type, with a search; a course opens its semesters.
// "Your course not listed?" sends a course request to the project's Telegram chat.
class CourseListScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseListScreen)
public:
    CourseListScreen(const QString& courseType, const QList<Course>& courses, QWidget* parent = nullptr);

    void filterCourses(const QString& text);
    // Shows the spinner for the refresh delay; the list itself stays as it is.
    void refreshCourses();
    void showAddCourseBottomSheet();

    const QList<Course>& shownCourses() const { return m_shown; }
    LazyRows* rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    // The open request sheet's form, or null.
    CourseRequestForm* requestForm() const;

    // The refresh spinner's time (2 s); tests shorten it.
    void setRefreshDelay(int ms);

private:
    void fillStack();
    void prepareRefreshTimer();
    void addRequestButton();
    void sendMessage(CourseRequestForm* form);
    void redraw();
    QWidget* makeCourseCard(int index);

    QString m_courseType;
    QList<Course> m_courses;
    QList<Course> m_shown;
    bool m_loading = false;

    SearchField* m_search;
    QStackedWidget* m_stack;
    QWidget* m_spinner;
    EmptyState* m_empty;
    ScrollPage* m_list;
    LazyRows* m_rows = nullptr;
    PullToRefresh* m_pull;
    QTimer* m_refreshTimer;
    QPointer<BottomSheet> m_sheet;
    QPointer<CourseRequestForm> m_form;
};
