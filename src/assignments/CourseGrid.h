#pragma once

#include "SolvedCatalogue.h"

#include <QList>
#include <QWidget>

class ResponsiveGrid;

// The body of the solved-assignment catalogue: one square card per course;
// a click opens that course's academic years.
class CourseGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseGrid)
public:
    explicit CourseGrid(const QList<SolvedCourse>& courses, QWidget* parent = nullptr);

    ResponsiveGrid* grid() const { return m_grid; }

private:
    void openCourse(const SolvedCourse& course);

    ResponsiveGrid* m_grid;
};
