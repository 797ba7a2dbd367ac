#pragma once

#include <QWidget>

class Spinner;

// A page-sized loading view: a Spinner centred in all the free space.
class CenteredSpinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenteredSpinner)
public:
    explicit CenteredSpinner(QWidget* parent = nullptr);
    Spinner* spinner() const { return m_spinner; }

private:
    Spinner* m_spinner;
};
