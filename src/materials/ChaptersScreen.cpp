/*
 * Opens the topics screen of a chosen chapter, or of the screen's own page when it lists no
 * chapters. The listing itself comes from RepositoryListScreen.
 */
#include "ChaptersScreen.h"

#include "TopicsScreen.h"
#include "platform/ui/Navigator.h"

ChaptersScreen::ChaptersScreen(const QString& name, const QString& url, QWidget* parent)
    : RepositoryListScreen(RepositoryLevel::chapters(), name, url, parent) {
    start();
}

void ChaptersScreen::openEntry(const LinkEntry& entry) {
    navigateToTopicsScreen(entry.title, entry.url);
}

void ChaptersScreen::openOwnTopics() {
    navigateToTopicsScreen(name(), address());
}

void ChaptersScreen::navigateToTopicsScreen(const QString& name, const QString& url) {
    // Does nothing when the screen is not under a navigator.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<TopicsScreen>(name, url);
}
