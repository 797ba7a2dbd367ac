/*
 * Builds a screen listing one course's academic years as cards in a responsive grid, under a title
 * bar that reads "<course> - Academic Years". Clicking a card pushes a SemesterGrid with that
 * year's semesters onto the enclosing Navigator, passing along the course name.
 */
#include "AcademicYearGrid.h"

#include "SemesterGrid.h"
#include "SolvedGrid.h"
#include "platform/ui/Card.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TitleBar.h"

AcademicYearGrid::AcademicYearGrid(const QList<SolvedYear>& years, const QString& courseName, QWidget* parent)
    : Screen(parent)
    , m_courseName(courseName)
    , m_grid(createSolvedGrid(1.5)) {
    setObjectName(QStringLiteral("academicYearGrid"));
    auto* scaffold = new Scaffold(this, courseName + QStringLiteral(" - Academic Years"));
    scaffold->setBody(createSolvedGridPage(m_grid));
    // Kept so that title() can read the text the scaffold put in its title bar.
    m_titleBar = scaffold->titleBar();
    for (qsizetype i = 0; i < years.size(); ++i) {
        const SolvedYear& year = years.at(i);
        Card* card =
            createSolvedCell(QStringLiteral("calendar_today"), year.year, QStringLiteral("yearCard%1").arg(i), m_grid);
        // The lambda holds its own copy of the year, so a click does not depend on the `years`
        // list the constructor was given.
        connect(card, &Card::clicked, this, [this, year] { openYear(year); });
        m_grid->addWidget(card);
    }
}

QString AcademicYearGrid::title() const {
    return m_titleBar->title();
}

void AcademicYearGrid::openYear(const SolvedYear& year) {
    // Outside a Navigator the click does nothing.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<SemesterGrid>(year.semesters, m_courseName, year.year);
}
