/*
 * Lists the completed downloads in the documents directory and lets the user filter them by name,
 * open them, select them and delete them. The page state is m_files (every path ending in
 * kSuffix), m_query (the lower-cased search text), m_selectionMode and m_selected. Any change to
 * the list or the mode calls redraw, which rebuilds the rows from filteredPdfs; a change to the
 * selection alone calls updateSelection, which only sets the checkboxes and the Delete button. The
 * Ui struct holds the widgets, and its checks list pairs each built row's path with its checkbox
 * so the selection can be shown without rebuilding the rows. A successful delete rereads the
 * directory and leaves selection mode.
 */
#include "documents/DownloadsPage.h"

#include "documents/DocumentSearchScreen.h"
#include "documents/DocumentsLog.h"
#include "documents/DownloadService.h"
#include "platform/Paths.h"
#include "platform/TextFilter.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Card.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/Icon.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

// Widget pointers set by buildTitleBar and buildBody; the widgets belong to their Qt parents, the
// struct itself to m_ui.
struct DownloadsPage::Ui {
    TitleBar* bar = nullptr;
    SearchField* searchField = nullptr;
    IconButton* searchDocuments = nullptr;
    IconButton* selectAll = nullptr;
    IconButton* unselectAll = nullptr;
    IconButton* deleteSelected = nullptr;
    IconButton* close = nullptr;
    QStackedWidget* body = nullptr;
    EmptyState* empty = nullptr;
    QScrollArea* scroll = nullptr;
    LazyRows* rows = nullptr; // the shown files, one row each
    // Filled by makeFileCard, only in selection mode, and emptied by redraw before the rows are
    // rebuilt.
    QList<QPair<QString, QCheckBox*>> checks;
};

namespace {

QString displayName(const QString& path) {
    // The text after the last "/", or the whole path when there is none, because lastIndexOf then
    // gives −1 and mid starts at 0.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

DownloadsPage::DownloadsPage(QWidget* parent)
    : Screen(parent)
    , m_ui(new Ui) {
    setObjectName(QStringLiteral("downloadsPage"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Downloaded Files"));
    buildTitleBar(scaffold->titleBar());
    scaffold->setBody(buildBody());
    // Must come after both builders, because redraw uses the widgets they create.
    loadFiles();
}

void DownloadsPage::buildTitleBar(TitleBar* bar) {
    auto& ui = *m_ui;
    ui.bar = bar;
    bar->setBack(TitleBar::Back::Hidden);
    auto* icon = new QLabel(bar);
    icon->setObjectName(QStringLiteral("downloadsIcon"));
    icon->setPixmap(Icon::pixmap(QStringLiteral("download_done"), Tokens::iconSize, Tokens::textOnPrimary));
    bar->addLeadingWidget(icon);

    ui.searchField = new SearchField(QStringLiteral("Search files..."), QStringLiteral("searchField"), bar,
                                     SearchField::Style::Compact);
    ui.searchField->setAccessibleName(QStringLiteral("Search files"));
    ui.searchField->setFixedWidth(150);
    ui.searchField->setIconHidesWhenActive(true);
    bar->addTrailingWidget(ui.searchField);
    // Every keystroke stores the lower-cased text and redraws, which also scrolls the list back to
    // the top.
    connect(ui.searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text.toLower();
        redraw();
    });
    ui.searchDocuments = bar->addAction(QStringLiteral("find_in_page"), QStringLiteral("Search in documents"),
                                        QStringLiteral("searchDocumentsButton"));
    connect(ui.searchDocuments, &QAbstractButton::clicked, this, [this] {
        // The page is a destination inside the home screen, not a screen of the stack itself.
        if (Navigator* stack = Navigator::of(this))
            stack->pushNew<DocumentSearchScreen>();
    });

    // These four actions appear only in selection mode; redraw shows them while it hides the
    // search field and the search button.
    ui.selectAll =
        bar->addAction(QStringLiteral("select_all"), QStringLiteral("Select all"), QStringLiteral("selectAllButton"));
    ui.unselectAll =
        bar->addAction(QStringLiteral("deselect"), QStringLiteral("Deselect all"), QStringLiteral("deselectButton"));
    ui.deleteSelected =
        bar->addAction(QStringLiteral("delete"), QStringLiteral("Delete selected"), QStringLiteral("deleteButton"));
    ui.close =
        bar->addAction(QStringLiteral("close"), QStringLiteral("Leave selection"), QStringLiteral("closeButton"));
    connect(ui.selectAll, &QAbstractButton::clicked, this, &DownloadsPage::selectAll);
    connect(ui.unselectAll, &QAbstractButton::clicked, this, &DownloadsPage::unselectAll);
    connect(ui.deleteSelected, &QAbstractButton::clicked, this, &DownloadsPage::deleteSelectedFiles);
    connect(ui.close, &QAbstractButton::clicked, this, &DownloadsPage::exitMultiSelectMode);
}

QWidget* DownloadsPage::buildBody() {
    auto& ui = *m_ui;
    ui.body = new QStackedWidget(this);
    ui.empty = new EmptyState(QStringLiteral("No downloaded PDFs"), ui.body);
    ui.empty->setObjectName(QStringLiteral("emptyState"));
    ui.scroll = new QScrollArea(ui.body);
    ui.scroll->setObjectName(QStringLiteral("fileList"));
    ui.scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from file to file
    ui.scroll->setWidgetResizable(true);
    ui.scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget then makes the scroll area its owner.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("fileListContent"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, Tokens::spacing);
    column->setSpacing(8);
    ui.scroll->setWidget(list);
    ui.rows = new LazyRows(ui.scroll, column);
    keepReadableWidth(ui.scroll, column, Tokens::readableWidth, Tokens::spacing);
    // The order of the two pages does not matter, because redraw picks the current page by
    // pointer.
    ui.body->addWidget(ui.empty);
    ui.body->addWidget(ui.scroll);
    return ui.body;
}

DownloadsPage::~DownloadsPage() {
    // The page owns only the struct; the widgets it points to are deleted by their Qt parents.
    delete m_ui;
}

// True lets the back action go ahead; in selection mode the action is used up by leaving the mode.
bool DownloadsPage::handleBackRequest() {
    if (!m_selectionMode)
        return true;
    exitMultiSelectMode();
    return false;
}

QStringList DownloadsPage::filteredPdfs() const {
    // Only the file name is matched against the query, never the directory part of the path.
    const TextFilter filter(m_query);
    QStringList shown;
    for (const QString& path : m_files)
        if (filter.matches(displayName(path)))
            shown.append(path);
    return shown;
}

QString DownloadsPage::getDirectory() const {
    return Paths::documentsDir();
}

void DownloadsPage::loadFiles() {
    m_files.clear();
    const QString dir = getDirectory();
    if (!dir.isEmpty()) {
        // In the order the file system lists them, no sorting.
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString& name : names) {
            const QString path = dir + QLatin1Char('/') + name;
            if (path.endsWith(DownloadService::kSuffix))
                m_files.append(path);
        }
    }
    redraw();
}

void DownloadsPage::toggleFileSelection(const QString& path) {
    // removeOne returns false when the path was not selected, so a single call either adds or
    // removes it; clicking the same file twice leaves it unselected.
    if (!m_selected.removeOne(path))
        m_selected.append(path);
    updateSelection();
}

void DownloadsPage::enterMultiSelectMode() {
    m_selectionMode = true;
    // Clearing here means a selection from an earlier visit to the mode never carries over.
    m_selected.clear();
    redraw();
}

void DownloadsPage::exitMultiSelectMode() {
    m_selectionMode = false;
    m_selected.clear();
    redraw();
}

void DownloadsPage::selectAll() {
    // Selects only what the current filter shows and replaces any earlier selection, so selected
    // files that the search now hides are dropped.
    m_selected = filteredPdfs();
    updateSelection();
}

void DownloadsPage::unselectAll() {
    m_selected.clear();
    updateSelection();
}

void DownloadsPage::deleteSelectedFiles() {
    // Files are removed in selection order; the list and the mode are refreshed only when every
    // removal succeeds.
    for (const QString& path : std::as_const(m_selected)) {
        QFile file(path);
        if (!file.remove()) {
            // Stops here: what was not deleted stays selected for another try.
            qCWarning(lcDocuments).noquote()
                << QStringLiteral("Error deleting file: ") + path + QStringLiteral(": ") + file.errorString();
            MessageBar::show(this, QStringLiteral("Could not delete ") + displayName(path));
            return;
        }
    }
    m_selected.clear();
    // loadFiles rereads the directory and redraws; exitMultiSelectMode then redraws again, this
    // time without checkboxes.
    loadFiles();
    exitMultiSelectMode();
}

void DownloadsPage::longPress(const QString& path) {
    // A long press during selection mode does nothing; otherwise it enters the mode with the
    // pressed file as the first selection.
    if (m_selectionMode)
        return;
    enterMultiSelectMode();
    // The toggle must follow enterMultiSelectMode, whose redraw clears m_selected and builds the
    // rows with checkboxes that updateSelection then ticks.
    toggleFileSelection(path);
}

void DownloadsPage::openFile(const QString& path) {
    QString error;
    Platform::fileOpener().openFile(path, &error);
}

void DownloadsPage::mousePressEvent(QMouseEvent* event) {
    // A click beside the controls takes the focus from the search field.
    m_ui->searchField->clearFocus();
    Screen::mousePressEvent(event);
}

void DownloadsPage::redraw() {
    auto& ui = *m_ui;
    ui.searchField->setVisible(!m_selectionMode);
    ui.searchDocuments->setVisible(!m_selectionMode);
    for (IconButton* button : {ui.selectAll, ui.unselectAll, ui.deleteSelected, ui.close})
        button->setVisible(m_selectionMode);

    const QStringList shown = filteredPdfs();
    // makeFileCard refills the list for the new rows.
    ui.checks.clear();
    // shown is captured by value, so the row factory keeps its own copy of the list after redraw
    // returns.
    ui.rows->show(int(shown.size()), [this, shown](int index) { return makeFileCard(shown.at(index), index); });
    ui.scroll->verticalScrollBar()->setValue(0);
    // The empty state covers both an empty directory and a search that matches nothing.
    ui.body->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(ui.empty) : ui.scroll);
    updateSelection();
}

LazyRows* DownloadsPage::rows() const {
    return m_ui->rows;
}

QWidget* DownloadsPage::makeFileCard(const QString& path, int index) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("fileCard"));
    card->setAccessibleName(displayName(path));
    card->setProperty("path", path);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::padding, 12, Card::padding, 12);
    row->setSpacing(Card::padding);
    if (m_selectionMode) {
        auto* check = new QCheckBox(card);
        check->setObjectName(QStringLiteral("fileCheck"));
        check->setAccessibleName(QStringLiteral("Select ") + displayName(path));
        check->setChecked(m_selected.contains(path));
        // clicked rather than toggled, because setChecked from updateSelection does not emit
        // clicked and so cannot loop back into toggleFileSelection.
        connect(check, &QCheckBox::clicked, this, [this, path] { toggleFileSelection(path); });
        m_ui->checks.append({path, check});
        row->addWidget(check);
    } else {
        auto* pdf = new QLabel(card);
        pdf->setPixmap(Icon::pixmap(QStringLiteral("picture_as_pdf"), 40, Tokens::error));
        row->addWidget(pdf);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new Label(displayName(path), Label::Role::BodyStrong, card);
    title->setObjectName(QStringLiteral("fileName"));
    title->setWordWrap(true);
    // The 1-based position within the filtered list, so the same file can show a different number
    // after a search.
    auto* position = new Label(QString::number(index + 1), Label::Role::Secondary, card);
    position->setObjectName(QStringLiteral("filePosition"));
    texts->addWidget(title);
    texts->addWidget(position);
    row->addLayout(texts, 1);
    // In selection mode a click anywhere on the card toggles it, just as the checkbox does.
    connect(card, &Card::clicked, this, [this, path] {
        if (m_selectionMode)
            toggleFileSelection(path);
        else
            openFile(path);
    });
    connect(card, &Card::longPressed, this, [this, path] { longPress(path); });
    return card;
}

void DownloadsPage::updateSelection() {
    // Only the rows built so far have checkboxes to update; a row made later reads m_selected
    // itself.
    for (const auto& [path, check] : std::as_const(m_ui->checks))
        check->setChecked(m_selected.contains(path));
    m_ui->deleteSelected->setEnabled(!m_selected.isEmpty());
}
