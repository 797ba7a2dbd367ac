#pragma once

#include "RepositoryListScreen.h"

// The topics of a chapter, from the repository's item table; a topic opens its download screen.
class TopicsScreen final : public RepositoryListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopicsScreen)
public:
    // `name` titles the screen; `url` is the repository page it lists.
    TopicsScreen(const QString& name, const QString& url, QWidget* parent = nullptr);

    void fetchData() { fetch(); }
    void filterTopics(const QString& text) { filter(text); }

protected:
    void openEntry(const LinkEntry& entry) override;

private:
    void navigateToDownloadScreen(const QString& title, const QString& url);
};
