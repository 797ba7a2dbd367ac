/*
 * Lists a semester page's entries through the shared repository list base, and pushes a subjects
 * screen titled and addressed by the chosen entry.
 */
#include "SemestersScreen.h"

#include "SubjectsScreen.h"
#include "platform/ui/Navigator.h"

SemestersScreen::SemestersScreen(const QString& name, const QString& url, QWidget* parent)
    : RepositoryListScreen(RepositoryLevel::semesters(), name, url, parent) {
    start();
}

void SemestersScreen::openEntry(const LinkEntry& entry) {
    Navigator::of(this)->pushNew<SubjectsScreen>(entry.title, entry.url);
}
