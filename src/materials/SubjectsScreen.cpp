/*
 * Lists a semester's subjects through the shared repository list base: a chosen subject pushes a
 * chapters screen, and the screen's own page can instead be handed to a topics screen.
 */
#include "SubjectsScreen.h"

#include "ChaptersScreen.h"
#include "TopicsScreen.h"
#include "platform/ui/Navigator.h"

SubjectsScreen::SubjectsScreen(const QString& name, const QString& url, QWidget* parent)
    : RepositoryListScreen(RepositoryLevel::subjects(), name, url, parent) {
    start();
}

void SubjectsScreen::openEntry(const LinkEntry& entry) {
    Navigator::of(this)->pushNew<ChaptersScreen>(entry.title, entry.url);
}

// Hands this same page, under this screen's own title, to a topics screen.
void SubjectsScreen::openOwnTopics() {
    navigateToTopicsScreen(name(), address());
}

// Pushes nothing when Navigator::of finds no navigator for this screen.
void SubjectsScreen::navigateToTopicsScreen(const QString& name, const QString& url) {
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<TopicsScreen>(name, url);
}
