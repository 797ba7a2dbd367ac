#pragma once

#include "RepositoryListScreen.h"

// The semesters of a course; a semester opens its subjects.
class SemestersScreen final : public RepositoryListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SemestersScreen)
public:
    // `name` titles the screen; `url` is the repository page it lists.
    SemestersScreen(const QString& name, const QString& url, QWidget* parent = nullptr);

    void fetchSemesters() { fetch(); }
    void filterSemesters(const QString& text) { filter(text); }

protected:
    void openEntry(const LinkEntry& entry) override;
};
