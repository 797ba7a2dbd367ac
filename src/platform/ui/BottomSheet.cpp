/*
 * Slides a panel up from the bottom of the overlay and lets the user drag it down to close it. The
 * constructor stacks a painted handle above the reparented content and filters mouse events on
 * both the panel and the handle. layoutPanel sizes the panel from its layout. setProgress places
 * the panel from the animation progress plus any drag offset, so the open animation and a drag
 * share one positioning path.
 */
#include "platform/ui/BottomSheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The drag handle at the top of the sheet.
class SheetHandle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetHandle)
public:
    explicit SheetHandle(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(22);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x79, 0x74, 0x7E, 110));
        // A grey bar, 32 by 4 px, centred across the handle and 9 px from its top.
        painter.drawRoundedRect(QRectF(width() / 2.0 - 16, 9, 32, 4), 2, 2);
    }
};
} // namespace

BottomSheet::BottomSheet(QWidget* anyWidgetInWindow, QWidget* content)
    : Overlay(anyWidgetInWindow)
    , m_panel(new QWidget(this))
    , m_content(content) {
    setObjectName(QStringLiteral("bottomSheet"));
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* handle = new SheetHandle(m_panel);
    column->addWidget(handle);
    if (content) {
        content->setParent(m_panel);
        column->addWidget(content, 1);
    }
    // A drag can start on the handle, or on any part of the panel whose press reaches the panel
    // itself.
    m_panel->installEventFilter(this);
    handle->installEventFilter(this);
}

void BottomSheet::setMaximumSheetWidth(int width) {
    m_maxWidth = width;
    layoutPanel();
}

void BottomSheet::layoutPanel() {
    const int sheetWidth = qMin(width(), m_maxWidth);
    QLayout* layout = m_panel->layout();
    // heightForWidth lets wrapped content grow the sheet at the width it actually gets. The cap
    // keeps it to 90 % of the overlay; an 800 px overlay gives at most 720 px.
    int sheetHeight = layout->hasHeightForWidth() ? layout->heightForWidth(sheetWidth) : layout->sizeHint().height();
    sheetHeight = qMin(sheetHeight, int(height() * 0.9));
    m_panel->resize(sheetWidth, sheetHeight);
    // Re-running setProgress re-centres the resized panel and re-anchors it at the current
    // progress.
    setProgress(progress());
}

QRect BottomSheet::panelRect() const {
    return m_panel->geometry();
}

void BottomSheet::setProgress(qreal progress) {
    const int x = (width() - m_panel->width()) / 2;
    // At progress 0 the panel's top sits on the bottom edge, hidden; at 1 its bottom meets that
    // edge. The drag offset pushes it lower: height 800, panel 300, progress 1 and a 50 px drag
    // give y = 550.
    const int y = height() - int(m_panel->height() * progress) + m_dragOffset;
    m_panel->move(x, y);
    Overlay::setProgress(progress);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    // Only widget events from the panel and the handle are treated as drags; the host's events go
    // to Overlay, and a closing sheet starts no new drag.
    if (watched != host() && watched->isWidgetType() && !isClosing()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Global coordinates keep the offset correct while the panel moves under the
                // pointer.
                m_dragStartY = int(mouse->globalPosition().y());
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragStartY >= 0) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Clamped at 0, so dragging upwards never lifts the sheet above its open position.
                m_dragOffset = qMax(0, int(mouse->globalPosition().y()) - m_dragStartY);
                setProgress(progress());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragStartY >= 0) {
                m_dragStartY = -1;
                // A drag over a quarter of the sheet (or 96 px) closes it; less springs back.
                const bool closes = m_dragOffset > qMin(96, m_panel->height() / 4);
                // With a 300 px panel the threshold is min(96, 75) = 75, so an 80 px drag closes
                // the sheet; a non-dismissible sheet springs back even then.
                if (closes && isDismissible()) {
                    dismiss();
                } else {
                    m_dragOffset = 0;
                    setProgress(progress());
                }
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Whatever is not consumed here gets Overlay's own handling.
    return Overlay::eventFilter(watched, event);
}

#include "BottomSheet.moc"
