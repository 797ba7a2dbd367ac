/*
 * Lists a chapter's topics through the shared repository list base; choosing a topic pushes its
 * download screen with the entry's title and address.
 */
#include "TopicsScreen.h"

#include "DownloadScreen.h"
#include "platform/ui/Navigator.h"

TopicsScreen::TopicsScreen(const QString& name, const QString& url, QWidget* parent)
    : RepositoryListScreen(RepositoryLevel::topics(), name, url, parent) {
    start();
}

void TopicsScreen::openEntry(const LinkEntry& entry) {
    navigateToDownloadScreen(entry.title, entry.url);
}

// The entry's title becomes the download screen's title and its address the page that screen
// reads.
void TopicsScreen::navigateToDownloadScreen(const QString& title, const QString& url) {
    Navigator::of(this)->pushNew<DownloadScreen>(title, url);
}
