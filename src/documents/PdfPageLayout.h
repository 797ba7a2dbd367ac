#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSizeF>

// Where QPdfView puts the pages of a document in multi-page, fit-to-width mode: one under the
// other with a spacing between them inside the document margins, each centred and scaled to the
// width left inside the margins. It is worked out from the page sizes, read from the document once,
// and kept for one width: a paint that asked the document instead would take the PDF library's
// lock, which the render thread holds while it draws a page.
class PdfPageLayout final {
public:
    // The size of every page in points; the layout is worked out again at the next update.
    void setPageSizes(QList<QSizeF> points);
    int pageCount() const { return int(m_points.size()); }
    QSizeF pagePoints(int page) const;

    // Lays the pages out for the viewport's width (a no-op when nothing changed since the last one).
    void update(int viewportWidth, const QMargins& margins, int spacing, qreal pixelsPerPoint);
    // In document coordinates; empty for a page out of range.
    QRect pageRect(int page) const;
    // The first and last page that reach into the rows [top, bottom] of the document; first > last when
    // none does.
    QPair<int, int> pagesWithin(int top, int bottom) const;

private:
    QList<QSizeF> m_points;
    QList<QRect> m_rects;
    int m_width = -1;
    QMargins m_margins;
    int m_spacing = -1;
    qreal m_pixelsPerPoint = 0;
};
