#include "documents/PdfViewer.h"

#include "documents/DocumentsLog.h"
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
#include <QVBoxLayout>

PdfViewer::PdfViewer(QWidget* parent)
    : QPdfView(parent)
    , m_document(new QPdfDocument(this))
    , m_search(new QPdfSearchModel(this)) {
    // A Tab stop of its own, so the arrow and page keys scroll the pages. The role comes first:
    // readers keep the interface they got when the name was set.
    Accessibility::setRole(this, QAccessible::Document);
    setObjectName(QStringLiteral("pdfViewer"));
    setAccessibleName(QStringLiteral("Document"));
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    setDocument(m_document);
    m_search->setDocument(m_document);
    connect(m_document, &QPdfDocument::statusChanged, this, &PdfViewer::documentStatusChanged);
    // The model finds matches page by page in the background; repaint as they come in.
    const auto refresh = [this] { viewport()->update(); };
    connect(m_search, &QAbstractItemModel::modelReset, this, refresh);
    connect(m_search, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(m_search, &QAbstractItemModel::dataChanged, this, refresh);
    connect(m_search, &QPdfSearchModel::searchStringChanged, this, refresh);
}

PdfViewer::~PdfViewer() {
    // The document reads from m_buffer; close it before the buffer goes.
    for (QPdfSearchModel* model : searchModels())
        model->setDocument(nullptr);
    m_document->close();
}

void PdfViewer::openUrl(const QUrl& url) {
    showMessage(QStringLiteral("Loading..."));
    HttpClient::shared().get(url, this, [this](const HttpResponse& response) {
        if (!response.errorText.isEmpty() || !response.isSuccess()) {
            qCWarning(lcDocuments).noquote()
                << QStringLiteral("Error loading PDF: ") + (response.errorText.isEmpty()
                                                                ? QStringLiteral("HTTP status %1").arg(response.status)
                                                                : response.errorText);
            showMessage(QStringLiteral("The document could not be loaded."));
            Q_EMIT loaded(false);
            return;
        }
        openData(response.body);
    });
}

void PdfViewer::openFile(const QString& path) {
    m_document->load(path);
    documentStatusChanged();
}

void PdfViewer::openData(const QByteArray& bytes) {
    m_document->close();
    m_buffer.close();
    m_data = bytes;
    m_buffer.setBuffer(&m_data);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    documentStatusChanged();
}

void PdfViewer::documentStatusChanged() {
    switch (m_document->status()) {
    case QPdfDocument::Status::Ready:
        if (m_message)
            m_message->hide();
        // The models searched an empty document; look again now that there is text.
        for (QPdfSearchModel* model : searchModels()) {
            const QString text = model->searchString();
            if (text.isEmpty())
                continue;
            model->setSearchString(QString());
            model->setSearchString(text);
        }
        goToPendingPage();
        viewport()->update();
        Q_EMIT loaded(true);
        break;
    case QPdfDocument::Status::Error:
        showMessage(QStringLiteral("The document could not be loaded."));
        Q_EMIT loaded(false);
        break;
    default:
        break;
    }
}

void PdfViewer::showMessage(const QString& text) {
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
    return QList<QPdfSearchModel*>{m_search} + m_wordSearches;
}

void PdfViewer::highlightWords(const QStringList& words) {
    qDeleteAll(m_wordSearches);
    m_wordSearches.clear();
    const auto refresh = [this] { viewport()->update(); };
    for (const QString& word : words) {
        auto* model = new QPdfSearchModel(this);
        model->setDocument(m_document);
        connect(model, &QAbstractItemModel::modelReset, this, refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
        connect(model, &QAbstractItemModel::dataChanged, this, refresh);
        model->setSearchString(word);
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
    m_pendingPage = page;
    goToPendingPage();
}

void PdfViewer::goToPendingPage() {
    // Page positions depend on the width the pages are fitted to: wait for the view's real size.
    if (m_pendingPage < 0 || m_document->status() != QPdfDocument::Status::Ready || !isVisible())
        return;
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
    for (const QPdfSearchModel* model : searchModels())
        if (!model->searchString().isEmpty())
            for (int page = 0; page < m_document->pageCount(); ++page)
                count += int(model->resultsOnPage(page).size());
    return count;
}

QRect PdfViewer::pageRect(int page) const {
    // Mirrors the layout of QPdfView in multi-page, fit-to-width mode: pages
    // stacked with pageSpacing between them inside documentMargins, each
    // centred, scaled so that it fills the viewport's width.
    if (m_document->status() != QPdfDocument::Status::Ready || page < 0 || page >= m_document->pageCount())
        return {};
    const qreal resolution = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QMargins margins = documentMargins();
    const int available = viewport()->width() - margins.left() - margins.right();
    QList<QSize> sizes;
    int totalWidth = 0;
    for (int i = 0; i <= page; ++i) {
        QSize size = QSizeF(m_document->pagePointSize(i) * resolution).toSize();
        if (size.width() > 0)
            size *= qreal(available) / qreal(size.width());
        totalWidth = qMax(totalWidth, size.width());
        sizes.append(size);
    }
    for (int i = page + 1; i < m_document->pageCount(); ++i) {
        QSize size = QSizeF(m_document->pagePointSize(i) * resolution).toSize();
        if (size.width() > 0)
            size *= qreal(available) / qreal(size.width());
        totalWidth = qMax(totalWidth, size.width());
    }
    totalWidth += margins.left() + margins.right();
    int y = margins.top();
    for (int i = 0; i < page; ++i)
        y += sizes.at(i).height() + pageSpacing();
    const QSize size = sizes.at(page);
    const int x = (qMax(totalWidth, viewport()->width()) - size.width()) / 2;
    return QRect(QPoint(x, y), size).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QList<QRect> PdfViewer::highlightRects() const {
    QList<QRect> rects;
    if (m_document->status() != QPdfDocument::Status::Ready)
        return rects;
    const QRect visible = viewport()->rect();
    for (int page = 0; page < m_document->pageCount(); ++page) {
        const QRect area = pageRect(page);
        if (!area.intersects(visible))
            continue;
        const QSizeF points = m_document->pagePointSize(page);
        if (points.isEmpty())
            continue;
        const qreal scaleX = area.width() / points.width();
        const qreal scaleY = area.height() / points.height();
        QList<QPdfLink> results;
        for (const QPdfSearchModel* model : searchModels())
            if (!model->searchString().isEmpty())
                results += model->resultsOnPage(page);
        for (const QPdfLink& link : std::as_const(results)) {
            const auto linkRects = link.rectangles();
            for (const QRectF& r : linkRects) {
                const QRectF scaled(area.left() + r.left() * scaleX, area.top() + r.top() * scaleY, r.width() * scaleX,
                                    r.height() * scaleY);
                const QRect rect = scaled.toAlignedRect();
                if (rect.intersects(visible))
                    rects.append(rect);
            }
        }
    }
    return rects;
}

void PdfViewer::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    const QList<QRect> rects = highlightRects();
    if (rects.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(Tokens::highlightEdge, 1));
    painter.setBrush(Tokens::highlight);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRect& r : rects)
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
}
