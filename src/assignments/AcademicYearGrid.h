#pragma once

#include "SolvedCatalogue.h"
#include "platform/ui/Screen.h"

class ResponsiveGrid;
class TitleBar;

// The academic years of one course; a click opens that year's semesters.
class AcademicYearGrid final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AcademicYearGrid)
public:
    AcademicYearGrid(const QList<SolvedYear>& years, const QString& courseName, QWidget* parent = nullptr);

    QString title() const;
    ResponsiveGrid* grid() const { return m_grid; }

private:
    void openYear(const SolvedYear& year);

    QString m_courseName;
    ResponsiveGrid* m_grid;
    TitleBar* m_titleBar;
};
