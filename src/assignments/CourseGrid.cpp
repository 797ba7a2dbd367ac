#include "CourseGrid.h"

#include "AcademicYearGrid.h"
#include "SolvedGrid.h"
#include "platform/ui/Card.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/ScrollPage.h"

#include <QVBoxLayout>

CourseGrid::CourseGrid(const QList<SolvedCourse>& courses, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("courseGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new ScrollPage(this);
    page->setContentMargins(0);
    column->addWidget(page);
    m_grid = createSolvedGrid(1.0, page->content());
    page->contentLayout()->addWidget(m_grid);
    page->contentLayout()->addStretch();
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const SolvedCourse course = courses.at(i);
        Card* card =
            createSolvedCell(QStringLiteral("school"), course.name, QStringLiteral("courseCard%1").arg(i), m_grid);
        connect(card, &Card::clicked, this, [this, course] { openCourse(course); });
        m_grid->addWidget(card);
    }
}

void CourseGrid::openCourse(const SolvedCourse& course) {
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new AcademicYearGrid(course.years, course.name));
}
