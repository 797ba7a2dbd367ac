/*
 * Shows a PDF in a QPdfView only after a separate helper process, a PdfTextReader counting pages,
 * has read it. Opening a file or bytes starts that check, and the helper's opened signal loads the
 * document here. Each pagesChecked reveals the view once the checked pages fill the viewport and
 * clamps scrolling to them. checkFinished then attaches the search models and any pending page
 * jump. Matches are cached per model and page in m_matches and painted over the pages using
 * PdfPageLayout, which mirrors the view's geometry without asking the document during a paint. A
 * failure at any step detaches the document and shows a message.
 */
#include "documents/PdfViewer.h"

#include "documents/DocumentsLog.h"
#include "documents/PdfTextReader.h"
#include "platform/HttpClient.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Tokens.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfLink>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

PdfViewer::PdfViewer(QWidget* parent)
    : QPdfView(parent)
    , m_document(new QPdfDocument(this))
    , m_search(new QPdfSearchModel(this))
    , m_check(new PdfTextReader(PdfTextReader::Keep::Count, this)) {
    // A Tab stop of its own, so the arrow and page keys scroll the pages. The role comes first:
    // readers keep the interface they got when the name was set.
    Accessibility::setRole(this, QAccessible::Document);
    setObjectName(QStringLiteral("pdfViewer"));
    setAccessibleName(QStringLiteral("Document"));
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    connect(m_document, &QPdfDocument::statusChanged, this, &PdfViewer::documentStatusChanged);
    // The helper has loaded it, so loading it here (which parses no page) ends too: done while the
    // helper reads the first pages.
    connect(m_check, &PdfTextReader::opened, this, &PdfViewer::loadDocument);
    connect(m_check, &PdfTextReader::pagesRead, this, &PdfViewer::pagesChecked);
    connect(m_check, &PdfTextReader::finished, this, &PdfViewer::checkFinished);
    // Both a new scroll position and a new scroll range clamp the view again to the checked pages.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PdfViewer::keepToCheckedPages);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &PdfViewer::keepToCheckedPages);
    watchSearch(m_search);
    // Starts a helper ahead, so that the first openFile or openData can take it instead of
    // launching one.
    PdfTextReader::prepareSpare();
}

void PdfViewer::watchSearch(QPdfSearchModel* model) {
    // The model finds matches page by page in the background; keep them and repaint as they come in.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        // A reset comes with a new search string or document, so this model's old matches are
        // dropped before new rows arrive.
        m_matches.remove(model);
        viewport()->update();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model](const QModelIndex&, int first, int last) { keepMatches(model, first, last); });
}

void PdfViewer::keepMatches(const QPdfSearchModel* model, int first, int last) {
    // The pages of these rows are searched already: asking for their matches reads no page again.
    QList<int> pages;
    for (int row = first; row <= last; ++row) {
        const int page = model->data(model->index(row, 0), int(QPdfSearchModel::Role::Page)).toInt();
        // Several rows can share a page, and each page is collected once.
        if (!pages.contains(page))
            pages.append(page);
    }
    QHash<int, QList<QRectF>>& byPage = m_matches[model];
    for (const int page : std::as_const(pages)) {
        QList<QRectF> rects;
        const QList<QPdfLink> results = model->resultsOnPage(page);
        for (const QPdfLink& link : results)
            rects += link.rectangles();
        // insert replaces the page's list, so a page reported again in a later batch is not
        // doubled.
        byPage.insert(page, rects);
    }
    viewport()->update();
}

void PdfViewer::readPageSizes() {
    QList<QSizeF> sizes;
    // A document that is not Ready gives no sizes, which leaves an empty layout whose pageRect
    // returns an empty QRect.
    const int count = m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
    sizes.reserve(count);
    for (int page = 0; page < count; ++page)
        sizes.append(m_document->pagePointSize(page));
    m_layout.setPageSizes(sizes);
}

const PdfPageLayout& PdfViewer::layout() const {
    // update recomputes only when something changed, so calling this from every paint is cheap.
    // Pixels per point is the logical DPI over 72 points per inch, for example 96 / 72 = 1.333.
    m_layout.update(viewport()->width(), documentMargins(), pageSpacing(),
                    QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0);
    return m_layout;
}

PdfViewer::~PdfViewer() {
    // The document reads from m_buffer; close it before the buffer goes.
    detach();
}

void PdfViewer::openUrl(const QUrl& url) {
    showMessage(QStringLiteral("Loading..."));
    HttpOptions options;
    options.maxBodyBytes = BodyLimit::Document;
    HttpClient::shared().get(
        url, this,
        [this](const HttpResponse& response) {
            // A transport error and a non-success status both end here; the log gives the error
            // text, or the HTTP status when there is none.
            if (!response.errorText.isEmpty() || !response.isSuccess()) {
                qCWarning(lcDocuments).noquote()
                    << QStringLiteral("Error loading PDF: ") +
                           (response.errorText.isEmpty() ? QStringLiteral("HTTP status %1").arg(response.status)
                                                         : response.errorText);
                showMessage(QStringLiteral("The document could not be loaded."));
                Q_EMIT loaded(false);
                return;
            }
            // The downloaded body then goes through the same helper check as a local file.
            openData(response.body);
        },
        options);
}

void PdfViewer::openFile(const QString& path) {
    // reset cancels any earlier read and closes the previous document before the new path is
    // stored.
    reset();
    m_path = path;
    showMessage(QStringLiteral("Loading..."));
    m_check->readFile(path);
}

void PdfViewer::openData(const QByteArray& bytes) {
    reset();
    // The bytes are kept, because the document later reads them through m_buffer, not from the
    // helper.
    m_data = bytes;
    showMessage(QStringLiteral("Loading..."));
    m_check->readData(bytes);
}

void PdfViewer::reset() {
    m_check->cancel();
    detach();
    // Closed only after detach has closed the document that may still read from it.
    m_buffer.close();
    m_path.clear();
    m_data.clear();
    m_checkedPages = 0;
    m_checked = false;
}

void PdfViewer::detach() {
    m_shown = false;
    // The view and every search model let go of the document before it is closed.
    setDocument(nullptr);
    for (QPdfSearchModel* model : searchModels())
        model->setDocument(nullptr);
    m_matches.clear();
    m_document->close();
}

void PdfViewer::loadDocument() {
    // Both opened and checkFinished call this; any status other than Null means this document was
    // already loaded.
    if (m_document->status() != QPdfDocument::Status::Null)
        return;
    if (!m_path.isEmpty()) {
        m_document->load(m_path);
    } else {
        // A document opened from bytes reads them through m_buffer over m_data, so both must stay
        // open and unchanged while it is loaded.
        m_buffer.setBuffer(&m_data);
        m_buffer.open(QIODevice::ReadOnly);
        m_document->load(&m_buffer);
    }
    // Handles the status the load left behind straight away, in addition to any statusChanged
    // signal.
    documentStatusChanged();
}

void PdfViewer::pagesChecked(int pages) {
    // The helper has read these pages within its limits: drawing them is safe.
    m_checkedPages = pages;
    showWhenChecked();
    keepToCheckedPages();
}

void PdfViewer::checkFinished(const std::optional<QStringList>& pages) {
    // No value means the helper failed, went past a limit or was stopped by its deadline; all of
    // these end in fail.
    if (!pages) {
        fail();
        return;
    }
    // The final count replaces the last partial one, and m_checked lifts the scroll clamp in
    // keepToCheckedPages.
    m_checkedPages = int(pages->size());
    m_checked = true;
    // For the next document shown.
    PdfTextReader::prepareSpare();
    // Loads the document now if opened did not already; otherwise this returns at once.
    loadDocument();
    showWhenChecked();
    // Searches read every page, so they wait for the whole document.
    if (m_shown) {
        for (QPdfSearchModel* model : searchModels())
            attachSearch(model);
        // After the view has laid the pages out again for the scroll bar it may just have shown.
        QTimer::singleShot(0, this, &PdfViewer::goToPendingPage);
    }
}

void PdfViewer::attachSearch(QPdfSearchModel* model) {
    model->setDocument(m_document);
    m_matches.remove(model);
    const QString text = model->searchString();
    if (text.isEmpty())
        return;
    // Cleared and set again so that the model searches anew in the document it has just been
    // given.
    model->setSearchString(QString());
    model->setSearchString(text);
}

void PdfViewer::showWhenChecked() {
    if (m_shown || m_document->status() != QPdfDocument::Status::Ready)
        return;
    // Until the whole document is read, the view shows it once the pages read fill the view.
    if (!m_checked && layout().pageRect(m_checkedPages - 1).bottom() < viewport()->height())
        return;
    // For example, with two pages checked whose second ends at y 900 in a viewport 700 high, the
    // view is shown. With no page checked, pageRect(-1) is empty, its bottom is -1, and the view
    // keeps waiting.
    m_shown = true;
    if (m_message)
        m_message->hide();
    // Only now does the view get the document, so it draws no page the helper has not read.
    setDocument(m_document);
    keepToCheckedPages();
    viewport()->update();
    Q_EMIT loaded(true);
}

void PdfViewer::keepToCheckedPages() {
    // The view draws the pages in sight: until the helper has read them all, it stays on those read.
    if (m_checked || !m_shown)
        return;
    // The highest scroll value that keeps the viewport within the checked pages: a last checked
    // page ending at 1999 in a viewport 600 high gives 2000 - 600 = 1400.
    const int allowed = layout().pageRect(m_checkedPages - 1).bottom() + 1 - viewport()->height();
    if (allowed < 0) {
        // The view grew taller than the pages read: it waits for more of them.
        m_shown = false;
        // Taking the document away stops the view from drawing unread pages; showWhenChecked
        // brings it back once pagesChecked reports enough of them.
        setDocument(nullptr);
        showMessage(QStringLiteral("Loading..."));
        return;
    }
    if (verticalScrollBar()->value() > allowed)
        verticalScrollBar()->setValue(allowed);
}

void PdfViewer::fail() {
    m_check->cancel();
    // A new spare helper is started for the next document, as checkFinished does on success.
    PdfTextReader::prepareSpare();
    detach();
    showMessage(QStringLiteral("The document could not be loaded."));
    Q_EMIT loaded(false);
}

void PdfViewer::documentStatusChanged() {
    // Sizes are read again on every status change, so the layout is empty whenever the document is
    // not Ready.
    readPageSizes();
    switch (m_document->status()) {
    case QPdfDocument::Status::Ready:
        showWhenChecked();
        break;
    case QPdfDocument::Status::Error:
        fail();
        break;
    default:
        break;
    }
}

void PdfViewer::showMessage(const QString& text) {
    // The label is created once on the viewport, centred by a layout, and reused for every
    // message.
    if (!m_message) {
        m_message = new QLabel(viewport());
        m_message->setObjectName(QStringLiteral("pdfMessage"));
        m_message->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(viewport());
        layout->addWidget(m_message);
    }
    m_message->setText(text);
    m_message->show();
}

void PdfViewer::search(const QString& text) {
    m_search->setSearchString(text);
}

void PdfViewer::clearSelection() {
    m_search->setSearchString(QString());
}

QString PdfViewer::searchText() const {
    return m_search->searchString();
}

QList<QPdfSearchModel*> PdfViewer::searchModels() const {
    // The main search comes first, followed by one model for each highlighted word.
    return QList<QPdfSearchModel*>{m_search} + m_wordSearches;
}

void PdfViewer::highlightWords(const QStringList& words) {
    // Cached matches are dropped before their models are deleted, because m_matches is keyed by
    // the model pointer.
    for (const QPdfSearchModel* model : std::as_const(m_wordSearches))
        m_matches.remove(model);
    qDeleteAll(m_wordSearches);
    m_wordSearches.clear();
    for (const QString& word : words) {
        auto* model = new QPdfSearchModel(this);
        watchSearch(model);
        model->setSearchString(word);
        // A model gets the document only once the whole file is checked and shown; otherwise
        // checkFinished attaches it later.
        if (m_checked && m_shown)
            attachSearch(model);
        m_wordSearches.append(model);
    }
    viewport()->update();
}

QStringList PdfViewer::highlightedWords() const {
    QStringList words;
    for (const QPdfSearchModel* model : m_wordSearches)
        words.append(model->searchString());
    return words;
}

void PdfViewer::goToPage(int page) {
    // The page waits in m_pendingPage until the document is checked, shown and visible;
    // resizeEvent and checkFinished try again.
    m_pendingPage = page;
    goToPendingPage();
}

void PdfViewer::goToPendingPage() {
    // Page positions depend on the width the pages are fitted to: wait for the view's real size.
    if (m_pendingPage < 0 || !m_checked || !m_shown || !isVisible())
        return;
    // A request past the end is clamped: page 12 of a 10-page document goes to page 9.
    const int page = qBound(0, m_pendingPage, m_document->pageCount() - 1);
    m_pendingPage = -1;
    pageNavigator()->jump(page, QPointF(), 0);
}

void PdfViewer::resizeEvent(QResizeEvent* event) {
    QPdfView::resizeEvent(event);
    goToPendingPage();
}

int PdfViewer::matchCount() const {
    if (m_document->status() != QPdfDocument::Status::Ready)
        return 0;
    int count = 0;
    // Every model with a search string adds its results on every page, so a word found by two
    // models counts twice.
    for (const QPdfSearchModel* model : searchModels())
        if (!model->searchString().isEmpty())
            for (int page = 0; page < m_document->pageCount(); ++page)
                count += int(model->resultsOnPage(page).size());
    return count;
}

QRect PdfViewer::pageRect(int page) const {
    const QRect rect = layout().pageRect(page);
    // Shifts from document coordinates to viewport coordinates by the scroll offsets; a page out
    // of range stays empty.
    return rect.isEmpty() ? rect : rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QList<QRect> PdfViewer::highlightRects() const {
    QList<QRect> rects;
    const QRect visible = viewport()->rect();
    const int top = verticalScrollBar()->value();
    // Only pages that reach into the visible rows of the document are visited.
    const auto [first, last] = layout().pagesWithin(top, top + visible.height());
    for (int page = first; page <= last; ++page) {
        const QRect area = pageRect(page);
        const QSizeF points = m_layout.pagePoints(page);
        if (points.isEmpty())
            continue;
        // Match rectangles are in page points: a page 612 points wide drawn 816 pixels wide scales
        // them by 1.333.
        const qreal scaleX = area.width() / points.width();
        const qreal scaleY = area.height() / points.height();
        for (const QPdfSearchModel* model : searchModels()) {
            if (model->searchString().isEmpty())
                continue;
            const QList<QRectF> matches = m_matches.value(model).value(page);
            for (const QRectF& r : matches) {
                const QRectF scaled(area.left() + r.left() * scaleX, area.top() + r.top() * scaleY, r.width() * scaleX,
                                    r.height() * scaleY);
                // toAlignedRect rounds outward, so the whole match is covered.
                const QRect rect = scaled.toAlignedRect();
                if (rect.intersects(visible))
                    rects.append(rect);
            }
        }
    }
    return rects;
}

void PdfViewer::paintEvent(QPaintEvent* event) {
    // The pages are painted first, and then the highlights on top of them in the same viewport.
    QPdfView::paintEvent(event);
    const QList<QRect> rects = highlightRects();
    if (rects.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(Tokens::highlightEdge, 1));
    painter.setBrush(Tokens::highlight);
    // Multiply only darkens what lies beneath, so the page's text still shows through the
    // highlight.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRect& r : rects)
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
}
