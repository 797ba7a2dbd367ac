/*
 * Shows the PDF at an address in a PdfViewer, under a title bar that switches between a normal
 * state (title, search and share buttons) and a search state (search field and clear button).
 * m_searching is the only mode flag: startSearch and cancelSearch change it and call redraw to
 * apply it, and search passes text to the viewer only while it is set. The Find shortcut and the
 * back action reach the same methods as the buttons.
 */
#include "documents/PDFScreen.h"

#include "documents/PdfViewer.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"

#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

PDFScreen::PDFScreen(const QString& url, const QString& title, QWidget* parent)
    : Screen(parent)
    , m_url(url)
    , m_title(title) {
    setObjectName(QStringLiteral("pdfScreen"));
    auto* scaffold = new Scaffold(this, title);
    m_bar = scaffold->titleBar();
    m_searchField =
        new SearchField(QStringLiteral("Search"), QStringLiteral("searchField"), m_bar, SearchField::Style::Compact);
    m_searchField->setAccessibleName(QStringLiteral("Search"));
    m_searchField->setIconHidesWhenActive(true);
    m_bar->addLeadingWidget(m_searchField);
    m_searchButton =
        m_bar->addAction(QStringLiteral("search"), QStringLiteral("Search"), QStringLiteral("searchButton"));
    m_shareButton = m_bar->addAction(QStringLiteral("share"), QStringLiteral("Share"), QStringLiteral("shareButton"));
    m_clearButton =
        m_bar->addAction(QStringLiteral("clear"), QStringLiteral("Clear search"), QStringLiteral("clearSearchButton"));
    m_viewer = new PdfViewer(this);
    scaffold->setBody(m_viewer);

    connect(m_searchButton, &QAbstractButton::clicked, this, &PDFScreen::startSearch);
    connect(m_shareButton, &QAbstractButton::clicked, this, &PDFScreen::sharePDF);
    connect(m_clearButton, &QAbstractButton::clicked, this, &PDFScreen::cancelSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, &PDFScreen::search);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { search(m_searchField->text()); });
    // WidgetWithChildrenShortcut makes Find work only while the focus is inside this screen.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &PDFScreen::startSearch);

    // Sets the normal, non-search state of the bar before the document starts loading.
    redraw();
    m_viewer->openUrl(QUrl(url));
}

PDFScreen::~PDFScreen() = default;

// For example, an 800-pixel-wide screen gives 800 − 112 − 32 = 656 pixels for the field; below 294
// pixels the 150-pixel minimum applies.
void PDFScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    // The field stands in for the title, so it takes the width the title had.
    m_searchField->setFixedWidth(qMax(150, width() - 2 * 56 - 2 * 16));
}

bool PDFScreen::handleBackRequest() {
    return onWillPop();
}

void PDFScreen::startSearch() {
    m_searching = true;
    redraw();
    m_searchField->setFocus();
}

void PDFScreen::search(const QString& text) {
    // Text changes made outside search mode, such as the clear in cancelSearch, never reach the
    // viewer.
    if (m_searching)
        m_viewer->search(text);
}

void PDFScreen::cancelSearch() {
    // The flag is reset before the field is cleared, so the textChanged from clear() starts no new
    // search.
    m_searching = false;
    m_searchField->clear();
    m_viewer->clearSelection();
    redraw();
}

bool PDFScreen::onWillPop() {
    if (!m_searching)
        return true;
    cancelSearch();
    return false;
}

void PDFScreen::sharePDF() {
    // The address is shared as text rather than as a file.
    Platform::share().shareText(m_url, QStringLiteral("Sharing PDF: ") + m_title);
}

void PDFScreen::redraw() {
    // An empty title frees the bar for the search field while a search is open.
    m_bar->setTitle(m_searching ? QString() : m_title);
    m_searchField->setVisible(m_searching);
    m_searchButton->setVisible(!m_searching);
    m_shareButton->setVisible(!m_searching);
    m_clearButton->setVisible(m_searching);
}
