#include "InterstitialView.h"

#include "platform/ui/IconButton.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Tokens.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Room kept between the panel and the window's edges, and inside the panel around the picture.
constexpr int kWindowMargin = 24;
constexpr int kPadding = Tokens::spacing;

// Screen readers meet a modal dialog named "Advertisement", not a plain pane.
class InterstitialAccessible final : public QAccessibleWidget {
public:
    explicit InterstitialAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Dialog) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

QAccessibleInterface* interstitialAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("InterstitialView") && object && object->isWidgetType())
        return new InterstitialAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

InterstitialView::InterstitialView(QWidget* anyWidgetInWindow, const QString& text, const QImage& image)
    : Overlay(anyWidgetInWindow)
    , m_panel(new QWidget(this))
    , m_header(new QWidget(m_panel))
    , m_close(new IconButton(QStringLiteral("close"), QStringLiteral("Close advertisement"),
                             QStringLiteral("closeAdButton"), m_header))
    , m_image(new ImageButton(text, QStringLiteral("interstitialAdButton"), m_panel)) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(interstitialAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setObjectName(QStringLiteral("interstitialAd"));
    setAccessibleName(QStringLiteral("Advertisement"));
    // A deliberate close, never a stray click beside the panel.
    setDismissibleByOutsideClick(false);
    m_panel->setObjectName(QStringLiteral("dialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);

    auto* mark = new Label(QStringLiteral("Advertisement"), Label::Role::Caption, m_header);
    mark->setObjectName(QStringLiteral("adMark"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(kPadding, 4, 4, 0);
    headerRow->addWidget(mark, 1);
    headerRow->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &Overlay::close);
    // The focus that open() gives the overlay starts on the way out, so a key press never opens the ad by chance.
    setFocusProxy(m_close);

    m_image->setImage(image);
    m_image->setAccessibleDescription(QStringLiteral("Advertisement. Opens in your browser."));
    connect(m_image, &QAbstractButton::clicked, this, &InterstitialView::imageClicked);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, kPadding);
    column->setSpacing(4);
    column->addWidget(m_header);
    column->addWidget(m_image, 0, Qt::AlignHCenter);
}

void InterstitialView::layoutPanel() {
    if (!host())
        return;
    const int headerHeight = m_header->sizeHint().height() + 4;
    const QSize room(qMax(1, width() - 2 * (kWindowMargin + kPadding)),
                     qMax(1, height() - 2 * kWindowMargin - headerHeight - kPadding));
    // Shrunk to fit the window, never blown up past the picture's own size.
    const QSize picture = m_image->image().size().scaled(room.boundedTo(m_image->image().size()), Qt::KeepAspectRatio);
    m_image->setFixedSize(picture.expandedTo(QSize(1, 1)));
    m_panel->resize(qMax(picture.width() + 2 * kPadding, m_header->sizeHint().width()),
                    headerHeight + picture.height() + kPadding);
    setProgress(progress());
}

QRect InterstitialView::panelRect() const {
    return m_panel->geometry();
}

void InterstitialView::setProgress(qreal progress) {
    // Grows in from slightly lower, fading the scrim with it, as the dialogs do.
    const int x = (width() - m_panel->width()) / 2;
    const int y = (height() - m_panel->height()) / 2 + int((1 - progress) * 24);
    m_panel->move(x, y);
    Overlay::setProgress(progress);
}

bool InterstitialView::focusNextPrevChild(bool) {
    // Two controls: Tab and Shift+Tab go from one to the other and never leave the advertisement.
    QWidget* next = m_close->hasFocus() ? static_cast<QWidget*>(m_image) : m_close;
    next->setFocus(Qt::TabFocusReason);
    return true;
}
