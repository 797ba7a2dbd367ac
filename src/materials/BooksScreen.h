#pragma once

#include "CourseCatalogue.h"
#include "platform/ui/Screen.h"

class NetworkErrorView;
class PullToRefresh;
class QStackedWidget;
class ResponsiveGrid;
class ScrollPage;

// The entry to the study materials: the course types of the book catalogue as
// a grid of cards; a type opens its course list.
class BooksScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BooksScreen)
public:
    explicit BooksScreen(QWidget* parent = nullptr);

    // Fetches and decodes the catalogue (on opening and on the refresh gesture).
    void loadCoursesData();

    const CourseCatalogue& catalogue() const { return m_catalogue; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    ResponsiveGrid* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openCourseList(const QString& type);
    // Parses the catalogue on a worker, then shows it.
    void readCatalogue(const QByteArray& json);
    // The catalogue, or the failure's log line and the error view.
    void showCatalogue(std::optional<CourseCatalogue> catalogue, const QString& failure);
    void redraw();

    CourseCatalogue m_catalogue;
    bool m_loading = true;
    bool m_error = false;
    qreal m_aspect = 1.0;

    QStackedWidget* m_stack;
    QWidget* m_spinner;
    NetworkErrorView* m_errorView;
    QWidget* m_empty;
    ScrollPage* m_page;
    PullToRefresh* m_pull;
    ResponsiveGrid* m_grid;
};
