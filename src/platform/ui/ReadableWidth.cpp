/*
 * Attaches a WidthKeeper, owned by the scroll area, that watches the viewport for resizes. On each
 * resize it sets the column layout's left and right margins so the content is at most maxWidth
 * wide and centred, and never closer than margin to the edges. The page overload passes the page's
 * content layout.
 */
#include "platform/ui/ReadableWidth.h"

#include "platform/ui/ScrollPage.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

class WidthKeeper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidthKeeper)
public:
    WidthKeeper(QScrollArea* area, QLayout* column, int maxWidth, int margin)
        : QObject(area)
        , m_area(area)
        , m_column(column)
        , m_maxWidth(maxWidth)
        , m_margin(margin) {
        area->viewport()->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        // m_column is a QPointer, so nothing happens once the layout is gone.
        if (!m_column)
            return;
        const int width = m_area->viewport()->width();
        // With a 1000 px viewport, maxWidth 720 and margin 16, each side gets 140. At 600 px the
        // half-difference is negative, so each side gets 16.
        const int side = qMax(m_margin, (width - m_maxWidth) / 2);
        QMargins margins = m_column->contentsMargins();
        // Returns early when the margins already match, so an unchanged width does not invalidate
        // the layout.
        if (margins.left() == side && margins.right() == side)
            return;
        margins.setLeft(side);
        margins.setRight(side);
        m_column->setContentsMargins(margins);
    }

    QScrollArea* m_area;
    QPointer<QLayout> m_column;
    int m_maxWidth;
    int m_margin;
};

} // namespace

void keepReadableWidth(QScrollArea* area, QLayout* column, int maxWidth, int margin) {
    new WidthKeeper(area, column, maxWidth, margin);
}

void keepReadableWidth(ScrollPage* page, int maxWidth, int margin) {
    keepReadableWidth(page, page->contentLayout(), maxWidth, margin);
}

#include "ReadableWidth.moc"
