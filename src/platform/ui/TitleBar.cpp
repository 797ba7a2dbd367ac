/*
 * Lays out a fixed-height bar as one row: the back button, a leading layout for an optional
 * navigation button and leading widgets, the title with the spare width, and a trailing layout for
 * actions. updateBack decides whether the back arrow shows. It runs after construction, on each
 * mode or navigation change, and on each show, because the bar's place in a Navigator's stack can
 * change after it is built.
 */
#include "platform/ui/TitleBar.h"

#include "platform/ui/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Tokens.h"

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), QStringLiteral("backButton"), this,
                            Tokens::textOnPrimary))
    , m_title(new Label(QString(), Label::Role::Body, this))
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(Tokens::titleBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_title->setObjectName(QStringLiteral("titleBarTitle"));
    // Cut with "…" when the bar is narrow; the whole title stays its tooltip and accessible name.
    m_title->setElided(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    row->addWidget(m_back);
    m_leading->setSpacing(8);
    m_leading->setContentsMargins(0, 0, 0, 0);
    // m_leading and m_trailing were created without a parent, and addLayout makes row their owner.
    row->addLayout(m_leading);
    row->addSpacing(8);
    // Stretch 1 gives the title all spare width, which pushes the trailing layout to the right
    // end.
    row->addWidget(m_title, 1);
    m_trailing->setSpacing(4);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_trailing);

    // Without a Navigator above the bar, a click does nothing.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->back();
    });
    setTitle(title);
    updateBack();
}

void TitleBar::setTitle(const QString& title) {
    m_title->setText(title);
    // A screen is named by its title, so a reader says where the student is.
    if (auto* screen = qobject_cast<Screen*>(parentWidget()))
        screen->setAccessibleName(title);
}

QString TitleBar::title() const {
    return m_title->text();
}

void TitleBar::setTitleBold(bool bold) {
    m_title->setProperty("bold", bold);
    // Unpolishing and polishing re-evaluates the QLabel#titleBarTitle[bold="true"] rule for the
    // new value.
    m_title->style()->unpolish(m_title);
    m_title->style()->polish(m_title);
}

void TitleBar::setTitleCentered(bool centered) {
    m_title->setAlignment(centered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

void TitleBar::setBack(Back mode) {
    m_backMode = mode;
    updateBack();
}

IconButton* TitleBar::setNavigationIcon(const QString& iconName, const QString& accessibleName) {
    // Any earlier navigation button is deleted first, so only one ever sits at index 0 of
    // m_leading. With an empty name the result is null, and updateBack may show the back arrow
    // again.
    delete m_navigation;
    m_navigation = nullptr;
    if (!iconName.isEmpty()) {
        m_navigation =
            new IconButton(iconName, accessibleName, QStringLiteral("navigationButton"), this, Tokens::textOnPrimary);
        m_leading->insertWidget(0, m_navigation);
        connect(m_navigation, &QAbstractButton::clicked, this, &TitleBar::navigationClicked);
    }
    updateBack();
    return m_navigation;
}

void TitleBar::addLeadingWidget(QWidget* widget) {
    m_leading->addWidget(widget, 0, Qt::AlignVCenter);
}

IconButton* TitleBar::addAction(const QString& iconName, const QString& accessibleName, const QString& objectName) {
    auto* button = new IconButton(iconName, accessibleName, objectName, this, Tokens::textOnPrimary);
    m_trailing->addWidget(button);
    return button;
}

void TitleBar::addTrailingWidget(QWidget* widget) {
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
}

void TitleBar::clearActions() {
    clearLayout(m_trailing);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::primary);
}

// Checked again on show, because at construction the bar's screen may not yet be on the
// Navigator's stack.
void TitleBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateBack();
}

void TitleBar::updateBack() {
    bool shown = false;
    switch (m_backMode) {
    case Back::Shown:
        shown = true;
        break;
    case Back::Hidden:
        shown = false;
        break;
    case Back::Auto:
        // A bar inside a destination embedded in the bottom screen belongs to that
        // bottom screen: look for the outermost screen that is on the stack.
        if (Navigator* navigator = Navigator::of(this)) {
            // Walks up from the parent and stops at the first ancestor the navigator knows. With a
            // stack of home then detail, a bar in detail gets index 1 and shows the arrow, and a
            // bar in home gets 0 and hides it. A bar in a screen embedded in home skips that inner
            // screen (index -1) and reaches home's 0. With no such ancestor, the arrow stays
            // hidden.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* screen = qobject_cast<Screen*>(w); screen && navigator->indexOf(screen) >= 0) {
                    shown = navigator->indexOf(screen) > 0;
                    break;
                }
            }
        }
        break;
    }
    // A navigation button takes the back arrow's place in every mode, Shown included.
    if (m_navigation)
        shown = false;
    m_back->setVisible(shown);
}
