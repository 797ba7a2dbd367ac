/*
 * Computes where each page sits in the document from the pages' point sizes. setPageSizes stores
 * the sizes and invalidates the cached rectangles. update rebuilds the rectangles, but only when
 * the width, margins, spacing or scale changed, or when the page count no longer matches. pageRect
 * and pagesWithin only read that cache, stacked downward from the top margin.
 */
#include "documents/PdfPageLayout.h"

#include <algorithm>

void PdfPageLayout::setPageSizes(QList<QSizeF> points) {
    m_points = std::move(points);
    m_rects.clear();
    // -1 matches no real width, so the next update recomputes even with identical parameters,
    // including for a document of zero pages, where the empty lists would otherwise compare equal.
    m_width = -1;
}

QSizeF PdfPageLayout::pagePoints(int page) const {
    return page >= 0 && page < m_points.size() ? m_points.at(page) : QSizeF();
}

void PdfPageLayout::update(int viewportWidth, const QMargins& margins, int spacing, qreal pixelsPerPoint) {
    if (viewportWidth == m_width && margins == m_margins && spacing == m_spacing &&
        pixelsPerPoint == m_pixelsPerPoint && m_rects.size() == m_points.size())
        return;
    m_width = viewportWidth;
    m_margins = margins;
    m_spacing = spacing;
    m_pixelsPerPoint = pixelsPerPoint;
    // The same arithmetic as the view's, rounding included, so that highlights sit on its pixels.
    const int available = viewportWidth - margins.left() - margins.right();
    QList<QSize> sizes;
    sizes.reserve(m_points.size());
    int totalWidth = 0;
    for (const QSizeF& points : std::as_const(m_points)) {
        QSize size = QSizeF(points * pixelsPerPoint).toSize();
        if (size.width() > 0)
            size *= qreal(available) / qreal(size.width());
        totalWidth = qMax(totalWidth, size.width());
        sizes.append(size);
    }
    totalWidth += margins.left() + margins.right();
    m_rects.clear();
    m_rects.reserve(sizes.size());
    int y = margins.top();
    for (const QSize& size : std::as_const(sizes)) {
        // Pages are centred in the wider of content and viewport: a 400 px viewport with 10 px
        // margins fits a page to 380 px, totalWidth becomes 400, and x is (400 - 380) / 2 = 10.
        const int x = (qMax(totalWidth, viewportWidth) - size.width()) / 2;
        m_rects.append(QRect(QPoint(x, y), size));
        y += size.height() + spacing;
    }
}

QRect PdfPageLayout::pageRect(int page) const {
    return page >= 0 && page < m_rects.size() ? m_rects.at(page) : QRect();
}

QPair<int, int> PdfPageLayout::pagesWithin(int top, int bottom) const {
    // Pages are stacked downwards, so both ends are found by halving.
    const auto first = std::lower_bound(m_rects.cbegin(), m_rects.cend(), top,
                                        [](const QRect& rect, int y) { return rect.bottom() < y; });
    const auto last = std::upper_bound(m_rects.cbegin(), m_rects.cend(), bottom,
                                       [](int y, const QRect& rect) { return y < rect.top(); });
    // With no page in range, last comes out as first - 1. With no rectangles at all the result is
    // {0, -1}, so a loop from first to last does nothing.
    return {int(first - m_rects.cbegin()), int(last - m_rects.cbegin()) - 1};
}
