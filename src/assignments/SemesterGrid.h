#pragma once

#include "SolvedCatalogue.h"
#include "platform/ui/Screen.h"

class ResponsiveGrid;
class TitleBar;

// The semesters of one academic year, named by position; a click opens the
// semester's PDFs.
class SemesterGrid final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SemesterGrid)
public:
    SemesterGrid(const QList<SolvedSemester>& semesters, const QString& courseName, const QString& yearLabel,
                 QWidget* parent = nullptr);

    QString title() const;
    ResponsiveGrid* grid() const { return m_grid; }

private:
    void openSemester(const SolvedSemester& semester, int number);

    QString m_courseName;
    QString m_yearLabel;
    ResponsiveGrid* m_grid;
    TitleBar* m_titleBar;
};
