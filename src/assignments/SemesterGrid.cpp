/*
 * Shows the semesters of one academic year as cards 1.5 times as wide as high, labelled by
 * position. The title is "<course> - <year>". A click pushes a PDFList with that semester's PDFs
 * and the stored course name and year label. That gives it the title "<course> - Sem N - <year>".
 */
#include "SemesterGrid.h"

#include "PDFList.h"
#include "SolvedGrid.h"
#include "platform/ui/Card.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TitleBar.h"

SemesterGrid::SemesterGrid(const QList<SolvedSemester>& semesters, const QString& courseName, const QString& yearLabel,
                           QWidget* parent)
    : Screen(parent)
    , m_courseName(courseName)
    , m_yearLabel(yearLabel)
    , m_grid(createSolvedGrid(1.5)) {
    setObjectName(QStringLiteral("semesterGrid"));
    auto* scaffold = new Scaffold(this, courseName + QStringLiteral(" - ") + yearLabel);
    scaffold->setBody(createSolvedGridPage(m_grid));
    m_titleBar = scaffold->titleBar();
    for (qsizetype i = 0; i < semesters.size(); ++i) {
        const SolvedSemester& semester = semesters.at(i);
        // Numbers count from one while object names count from zero: the third semester (i = 2)
        // reads "Semester 3" and is named "semesterCard2".
        const int number = int(i) + 1;
        Card* card = createSolvedCell(QStringLiteral("school"), QStringLiteral("Semester %1").arg(number),
                                      QStringLiteral("semesterCard%1").arg(i), m_grid);
        connect(card, &Card::clicked, this, [this, semester, number] { openSemester(semester, number); });
        m_grid->addWidget(card);
    }
}

QString SemesterGrid::title() const {
    return m_titleBar->title();
}

void SemesterGrid::openSemester(const SolvedSemester& semester, int number) {
    // Without a Navigator above, a click does nothing.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<PDFList>(semester.pdfs, m_courseName, number, m_yearLabel);
}
