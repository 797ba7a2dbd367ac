#pragma once

#include "RepositoryListScreen.h"

// The subjects of a semester; a subject opens its chapters. A page without
// subjects is a page of topics, so the topics screen opens for it instead.
class SubjectsScreen final : public RepositoryListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectsScreen)
public:
    // `name` titles the screen; `url` is the repository page it lists.
    SubjectsScreen(const QString& name, const QString& url, QWidget* parent = nullptr);

    void fetchSubjects() { fetch(); }
    void filterSubjects(const QString& text) { filter(text); }

protected:
    void openEntry(const LinkEntry& entry) override;
    void openOwnTopics() override;

private:
    void navigateToTopicsScreen(const QString& name, const QString& url);
};
