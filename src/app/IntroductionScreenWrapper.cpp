/*
 * The first-launch introduction: pages from the introPages table, each an animation, a title and a
 * body, slide inside an IntroPager above a fixed-height bar holding Skip, page dots, a next arrow
 * and Get Started. The pager's currentChanged drives updateControls, which swaps Skip and the
 * arrow for Get Started on the last page, moves the dots and places focus. The buttons, the arrow
 * keys, drags and wheel steps all end in IntroPager::moveTo. Get Started clears the isFirstLaunch
 * preference and has the Navigator replace this screen with a HomePage.
 */
#include "app/IntroductionScreenWrapper.h"

#include "app/AnimationView.h"
#include "app/HomePage.h"
#include "app/IntroPager.h"
#include "platform/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One page's content: an animation resource path, the height given to its AnimationView, and the
// title and body texts.
struct IntroPage {
    const char* animation;
    int height;
    const char* title;
    const char* body;
};

// The constructor reads entries 0 to pageCount - 1, so pageCount must not exceed the number of
// entries here.
constexpr IntroPage introPages[] = {
    {":/assets/welcome-animation.lottie", 375, "Welcome to Tavrin",
     "Your one-stop solution for all DARNU related information."},
    {":/assets/access-animation.lottie", 245, "Easy Access",
     "Access study materials, grades, and assignments with ease."},
    {":/assets/update-animation.lottie", 285, "Stay Updated", "Get the latest updates and notifications from DARNU."},
};

QWidget* makePage(const IntroPage& page, int index) {
    auto* widget = new QWidget;
    // Object names count pages from 1, matching the dots' spoken page numbers.
    widget->setObjectName(QStringLiteral("introPage%1").arg(index + 1));
    Theme::setSurface(widget, Theme::Surface::White);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(12);
    // This stretch and the one at the end are equal, so the animation and texts sit centred
    // vertically.
    layout->addStretch(1);

    auto* animation = new AnimationView(QString::fromLatin1(page.animation), page.height);
    animation->setObjectName(QStringLiteral("introAnimation%1").arg(index + 1));
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    // Larger and bolder than any type role: the one big line of the page.
    auto* title = new QLabel(QString::fromLatin1(page.title));
    title->setObjectName(QStringLiteral("introTitle%1").arg(index + 1));
    title->setAlignment(Qt::AlignHCenter);
    title->setFont(Theme::font(28, QFont::Bold));
    layout->addWidget(title);

    // The texts are read as Latin-1, so the table must keep to that character set.
    auto* body = new Label(QString::fromLatin1(page.body), Label::Role::Body);
    body->setObjectName(QStringLiteral("introBody%1").arg(index + 1));
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
    return widget;
}

} // namespace

// Every control is created with this screen as parent before buildControls places them in the bar.
IntroductionScreenWrapper::IntroductionScreenWrapper(QWidget* parent)
    : Screen(parent)
    , m_pager(new IntroPager(this))
    , m_skip(new Button(QStringLiteral("Skip"), Button::Kind::Text, QStringLiteral("skipButton"), this))
    , m_dots(new PageDots(pageCount, this))
    , m_next(new IconButton(QStringLiteral("arrow_forward"), QStringLiteral("Next page"), QStringLiteral("nextButton"),
                            this, Tokens::primary))
    , m_getStarted(
          new Button(QStringLiteral("Get Started"), Button::Kind::Filled, QStringLiteral("getStartedButton"), this)) {
    setObjectName(QStringLiteral("introductionScreen"));
    setAccessibleName(QStringLiteral("Introduction"));

    // Pages are added in table order, which is the order the pager slides through.
    for (int i = 0; i < pageCount; ++i)
        m_pager->addPage(makePage(introPages[i], i));
    auto* scaffold = new Scaffold(this);
    scaffold->setBody(m_pager);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, Tokens::spacing);
    // The card spans the foot's width, inside the spacing margins.
    foot->addWidget(buildControls());
    scaffold->addLayout(foot);

    connect(m_skip, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::skip);
    connect(m_next, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::next);
    connect(m_getStarted, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::getStarted);
    connect(m_pager, &IntroPager::currentChanged, this, &IntroductionScreenWrapper::updateControls);
    // Adding pages emits no currentChanged, so the first page's controls are set here.
    updateControls(0);
}

QWidget* IntroductionScreenWrapper::buildControls() {
    auto* panel = new Card(this);
    panel->setObjectName(QStringLiteral("introControls"));
    panel->setColor(Tokens::primaryTint);
    panel->setInteractive(false);
    panel->setElevated(false);
    // One height on every page, whichever controls show.
    panel->setFixedHeight(64);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 10, 12, 10);

    // Skip keeps its place when hidden so the dots stay centred.
    QSizePolicy keepPlace = m_skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keepPlace);

    // Equal side slots keep the dots centred; the arrow and "Get Started" share the right one.
    auto* leftSlot = new QWidget(panel);
    auto* leftLayout = new QHBoxLayout(leftSlot);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_skip);
    leftLayout->addStretch();
    auto* rightSlot = new QWidget(panel);
    auto* rightLayout = new QHBoxLayout(rightSlot);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    rightLayout->addWidget(m_next);
    rightLayout->addWidget(m_getStarted);
    // Ignored base widths: the two slots split the free space exactly in half.
    leftSlot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rightSlot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(leftSlot, 1);
    // Centred at its size hint between the equal slots, so the dots sit in the bar's middle.
    row->addWidget(m_dots, 0, Qt::AlignCenter);
    row->addWidget(rightSlot, 1);
    return panel;
}

int IntroductionScreenWrapper::currentPage() const {
    return m_pager->currentIndex();
}

bool IntroductionScreenWrapper::isMoving() const {
    return m_pager->isMoving();
}

void IntroductionScreenWrapper::updateControls(int page) {
    // With three pages, only page 2 counts as last.
    const bool last = page == pageCount - 1;
    m_skip->setVisible(!last);
    m_next->setVisible(!last);
    m_getStarted->setVisible(last);
    m_dots->setCurrent(page);
    (last ? static_cast<QWidget*>(m_getStarted) : m_next)->setFocus();
}

void IntroductionScreenWrapper::next() {
    // Clicks during a slide are dropped, so fast clicking advances one page per finished slide
    // rather than chaining moves; on the last page moveTo's bound keeps it there.
    if (isMoving())
        return;
    m_pager->moveTo(currentPage() + 1, moveMs);
}

void IntroductionScreenWrapper::skip() {
    // No moving check: moveTo stops any running slide and heads for the last page from wherever
    // the pages are.
    m_pager->moveTo(pageCount - 1, moveMs);
}

void IntroductionScreenWrapper::getStarted() {
    // Get Started only acts once the pager rests on the last page, whatever triggered it.
    if (isMoving() || currentPage() != pageCount - 1)
        return;
    // The store writes at once, so the write is done when this returns.
    Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
    // Without a Navigator above this screen, the preference is still cleared but nothing
    // navigates.
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceNew<HomePage>();
}

void IntroductionScreenWrapper::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
        next();
        return;
    case Qt::Key_Left:
        // On the first page moveTo is bounded to 0, finds the position already there and does
        // nothing.
        if (!isMoving())
            m_pager->moveTo(currentPage() - 1, moveMs);
        return;
    default:
        // Every other key goes to Screen's own handling.
        Screen::keyPressEvent(event);
    }
}
