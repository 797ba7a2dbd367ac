/*
 * Builds the document search screen: a search field, a progress row and a stacked body holding two
 * empty-state pages and a passage list, all driven by one DocumentSearch. Each change to the
 * field's text becomes a search, and the search object's progress and resultsReady signals decide
 * which page of the body is shown. Results keep a list of file names and pages that lines up row
 * for row with the list, so activating a row can open that page in the PDF viewer with the query's
 * terms highlighted. Building the screen asks for a folder check and an empty search, so the first
 * answer sets the starting page.
 */
#include "documents/DocumentSearchScreen.h"

#include "documents/DocumentSearch.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfTextReader.h"
#include "documents/PdfViewer.h"
#include "documents/SearchQuery.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PassageList.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Tokens.h"

#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

DocumentSearchScreen::DocumentSearchScreen(DocumentSearch* search, QWidget* parent)
    : Screen(parent)
    , m_search(search ? search : &DocumentSearch::shared()) {
    setObjectName(QStringLiteral("documentSearchScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Search in documents"));

    m_field =
        new SearchField(QStringLiteral("Words to find in your PDFs"), QStringLiteral("documentSearchField"), this);
    m_field->setAccessibleName(QStringLiteral("Words to find in your PDFs"));
    scaffold->addSearchBar(m_field);

    m_progressRow = new QWidget(this);
    m_progressRow->setObjectName(QStringLiteral("indexingProgress"));
    auto* progressColumn = new QVBoxLayout(m_progressRow);
    progressColumn->setContentsMargins(Tokens::spacing, 0, Tokens::spacing, 8);
    progressColumn->setSpacing(4);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setTextVisible(false);
    m_progressText = new Label(QString(), Label::Role::Caption, m_progressRow);
    m_progressText->setObjectName(QStringLiteral("indexingText"));
    m_progress->setAccessibleName(QStringLiteral("Indexing documents"));
    progressColumn->addWidget(m_progress);
    progressColumn->addWidget(m_progressText);
    m_progressRow->hide();
    scaffold->addBar(m_progressRow);

    m_body = new QStackedWidget(this);
    m_noDocuments = new EmptyState(QStringLiteral("No downloaded PDFs"), m_body);
    m_noDocuments->setObjectName(QStringLiteral("noDocuments"));
    m_message = new EmptyState(QString(), m_body);
    m_message->setObjectName(QStringLiteral("searchMessage"));
    m_message->setPictureShown(false);
    m_list = new PassageList(m_body);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setAccessibleName(QStringLiteral("Results"));
    m_body->addWidget(m_message);
    m_body->addWidget(m_noDocuments);
    m_body->addWidget(m_list);
    scaffold->setBody(m_body);

    connect(m_search, &DocumentSearch::progress, this, &DocumentSearchScreen::showProgress);
    connect(m_search, &DocumentSearch::resultsReady, this, &DocumentSearchScreen::showResults);
    // Every text change, including clearing the field, starts a new search, and DocumentSearch
    // drops older ones that are still waiting.
    connect(m_field, &QLineEdit::textChanged, m_search, &DocumentSearch::search);
    connect(m_list, &PassageList::entryActivated, this, &DocumentSearchScreen::open);

    m_search->refresh();
    // The empty search still answers with the folder's document count, so the body shows either
    // "No downloaded PDFs" or the typing hint before anything is typed.
    m_search->search(QString());
    // A result opens the viewer, which then need not wait for its helper to start.
    PdfTextReader::prepareSpare();
}

DocumentSearchScreen::~DocumentSearchScreen() = default;

void DocumentSearchScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // Once the screen is in place: typing starts at once.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void DocumentSearchScreen::showProgress(int done, int total) {
    // The worker reports done == total when a check is over (0 of 0 when nothing needs reading),
    // which hides the row; for example, 2 of 5 fills the bar to 2/5 and reads "Indexing 3 of 5
    // documents".
    const bool indexing = done < total;
    m_progressRow->setVisible(indexing);
    if (!indexing)
        return;
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    // Counting from the document being read, so the first one says "1 of".
    m_progressText->setText(QStringLiteral("Indexing %1 of %2 documents").arg(done + 1).arg(total));
}

void DocumentSearchScreen::showResults(const DocumentSearchResults& results) {
    // A late answer to text no longer in the field.
    if (results.text != m_field->text())
        return;
    // open() joins this folder with a row's file name, so it is taken from the answer the list
    // shows.
    m_folder = results.folder;
    m_shownText = results.text;
    // This counts the documents in the folder at the last check, not the hits.
    if (results.documents == 0) {
        m_body->setCurrentWidget(m_noDocuments);
        return;
    }
    const SearchQuery query(results.text);
    // Only a nonempty query can report no matches; an empty one goes on so that unreadable
    // documents can still be listed.
    if (!query.isEmpty() && results.hits.isEmpty()) {
        m_message->setText(QStringLiteral("No matches for “") + results.text.trimmed() + QStringLiteral("”"));
        m_body->setCurrentWidget(m_message);
        return;
    }
    QList<PassageList::Entry> entries;
    QList<QPair<QString, int>> places;
    for (const SearchHit& hit : results.hits) {
        PassageList::Entry entry{hit.name, QStringLiteral("Page %1").arg(hit.page), {}};
        for (const PassageRun& run : hit.passage)
            entry.passage.append({run.text, run.matched});
        entries.append(entry);
        places.append({hit.name, hit.page});
    }
    // Heading and note rows get an empty name in places, so open() ignores them while places stays
    // aligned with entries.
    if (!results.unreadable.isEmpty()) {
        entries.append({QStringLiteral("Could not be searched"), {}, {}, PassageList::Kind::Heading});
        places.append({QString(), 0});
        for (const QString& name : results.unreadable) {
            entries.append({name,
                            QStringLiteral("Damaged, protected by a password, or too slow to read"),
                            {},
                            PassageList::Kind::Note});
            places.append({QString(), 0});
        }
    }
    // Reached only when there are no hits and no unreadable documents, which after the check above
    // means the query is empty.
    if (entries.isEmpty()) {
        m_message->setText(QStringLiteral("Type words to find them in your downloaded PDFs"));
        m_body->setCurrentWidget(m_message);
        return;
    }
    // While indexing, the same search runs again after every document; the list changes only the
    // rows that differ from what it shows.
    m_places = places;
    m_list->setEntries(entries);
    m_body->setCurrentWidget(m_list);
}

void DocumentSearchScreen::open(int row) {
    // Rows with no file behind them, and a screen that has no navigator yet, are ignored.
    if (row < 0 || row >= m_places.size() || m_places.at(row).first.isEmpty() || !navigator())
        return;
    const auto& [name, page] = m_places.at(row);
    auto* viewer = new PDFViewerScreen(m_folder + QLatin1Char('/') + name, name);
    // The shown text is used, not the field, so the highlights match the results on screen.
    viewer->viewer()->highlightWords(SearchQuery(m_shownText).terms());
    // Rows keep 1-based pages and the viewer is given page - 1, so page 3 goes to index 2.
    viewer->viewer()->goToPage(page - 1);
    navigator()->push(viewer);
}
