#pragma once

#include "SolvedCatalogue.h"
#include "platform/ui/Screen.h"

class CourseGrid;
class QStackedWidget;

// The solved-assignment catalogue read from "SolvedAssignments.json" in the
// documents directory, as a grid of courses; and the way to offer one's own
// solved assignments through the upload form.
class SolvedAssignmentsScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SolvedAssignmentsScreen)
public:
    explicit SolvedAssignmentsScreen(QWidget* parent = nullptr);

    const SolvedCatalogue& catalogue() const { return m_catalogue; }
    // While the catalogue file is being read.
    bool isLoading() const { return m_loading; }
    // Null while nothing is loaded.
    CourseGrid* courseGrid() const { return m_courseGrid; }

private:
    void loadData();
    void showCustomAlertDialog();
    void showAddAssignmentForm();
    // Logs what the catalogue file held and shows it.
    void showCatalogue(SolvedCatalogue catalogue);
    void redraw();

    SolvedCatalogue m_catalogue;
    bool m_loading = true;
    QStackedWidget* m_stack;
    CourseGrid* m_courseGrid = nullptr;
};
