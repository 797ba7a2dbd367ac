/*
 * Attaches a helper to a scroll page that recomputes the side margins of the page's content layout
 * whenever the viewport is resized. The page owns the helper, so it lasts as long as the page.
 */
#include "app/ReadableWidth.h"

#include "platform/ui/ScrollPage.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

class WidthKeeper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidthKeeper)
public:
    WidthKeeper(ScrollPage* page, int maxWidth, int margin)
        : QObject(page)
        , m_page(page)
        , m_maxWidth(maxWidth)
        , m_margin(margin) {
        page->viewport()->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            apply();
        // Returning the base result lets the resize still reach the viewport.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        const int width = m_page->viewport()->width();
        // With a 1000-wide viewport, a 700 maximum and a 16 margin, each side gets (1000-700)/2 =
        // 150. At 500 wide the half is -100, so 16 wins.
        const int side = qMax(m_margin, (width - m_maxWidth) / 2);
        QMargins margins = m_page->contentLayout()->contentsMargins();
        // Unchanged margins are left alone, which avoids a relayout on every resize.
        if (margins.left() == side && margins.right() == side)
            return;
        margins.setLeft(side);
        margins.setRight(side);
        m_page->contentLayout()->setContentsMargins(margins);
    }

    ScrollPage* m_page;
    int m_maxWidth;
    int m_margin;
};

} // namespace

void keepReadableWidth(ScrollPage* page, int maxWidth, int margin) {
    // The page parents the keeper, so nothing here needs to delete it.
    new WidthKeeper(page, maxWidth, margin);
}

#include "ReadableWidth.moc"
