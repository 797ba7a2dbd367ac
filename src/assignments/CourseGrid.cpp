/*
 * Lays out one square card (aspect 1.0) per course inside a solved grid page, with no title bar of
 * its own. A click pushes an AcademicYearGrid with that course's years and name onto the nearest
 * Navigator.
 */
#include "CourseGrid.h"

#include "AcademicYearGrid.h"
#include "SolvedGrid.h"
#include "platform/ui/Card.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/ScrollPage.h"

#include <QVBoxLayout>

CourseGrid::CourseGrid(const QList<SolvedCourse>& courses, QWidget* parent)
    : QWidget(parent)
    , m_grid(createSolvedGrid(1.0)) {
    setObjectName(QStringLiteral("courseGrid"));
    // No title bar: SolvedAssignmentsScreen shows its own above this grid.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(createSolvedGridPage(m_grid));
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const SolvedCourse& course = courses.at(i);
        // Object names use the zero-based position: the first course is "courseCard0".
        Card* card =
            createSolvedCell(QStringLiteral("school"), course.name, QStringLiteral("courseCard%1").arg(i), m_grid);
        connect(card, &Card::clicked, this, [this, course] { openCourse(course); });
        m_grid->addWidget(card);
    }
}

void CourseGrid::openCourse(const SolvedCourse& course) {
    // Without a Navigator above this widget, a click does nothing.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<AcademicYearGrid>(course.years, course.name);
}
