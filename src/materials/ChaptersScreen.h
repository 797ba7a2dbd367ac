#pragma once

#include "RepositoryListScreen.h"

// The chapters of a subject; a chapter opens its topics. A page without
// chapters is a page of topics, so the topics screen opens for it instead.
class ChaptersScreen final : public RepositoryListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChaptersScreen)
public:
    // `name` titles the screen; `url` is the repository page it lists.
    ChaptersScreen(const QString& name, const QString& url, QWidget* parent = nullptr);

    void fetchChapters() { fetch(); }
    void filterChapters(const QString& text) { filter(text); }

protected:
    void openEntry(const LinkEntry& entry) override;
    void openOwnTopics() override;

private:
    void navigateToTopicsScreen(const QString& name, const QString& url);
};
