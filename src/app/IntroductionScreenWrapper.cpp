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
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct IntroPage {
    const char* animation;
    int height;
    const char* title;
    const char* body;
};

constexpr IntroPage introPages[] = {
    {":/assets/welcome-animation.lottie", 375, "Welcome to Tavrin",
     "Your one-stop solution for all DARNU related information."},
    {":/assets/access-animation.lottie", 245, "Easy Access",
     "Access study materials, grades, and assignments with ease."},
    {":/assets/update-animation.lottie", 285, "Stay Updated", "Get the latest updates and notifications from DARNU."},
};

QWidget* makePage(const IntroPage& page, int index) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("introPage%1").arg(index + 1));
    widget->setProperty("surface", QStringLiteral("white"));
    widget->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(12);
    layout->addStretch(1);

    auto* animation = new AnimationView(QString::fromLatin1(page.animation), page.height);
    animation->setObjectName(QStringLiteral("introAnimation%1").arg(index + 1));
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    auto* title = new Label(QString::fromLatin1(page.title), Label::Role::Headline);
    title->setObjectName(QStringLiteral("introTitle%1").arg(index + 1));
    title->setAlignment(Qt::AlignHCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* body = new Label(QString::fromLatin1(page.body), Label::Role::Body);
    body->setObjectName(QStringLiteral("introBody%1").arg(index + 1));
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
    return widget;
}

} // namespace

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
    setProperty("surface", QStringLiteral("white"));
    setAttribute(Qt::WA_StyledBackground);

    for (int i = 0; i < pageCount; ++i)
        m_pager->addPage(makePage(introPages[i], i));

    auto* panel = new Card(this);
    panel->setObjectName(QStringLiteral("introControls"));
    panel->setColor(Tokens::primaryTint);
    panel->setInteractive(false);
    panel->setElevated(false);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 10, 12, 10);

    // Skip keeps its place when hidden so the dots stay centred.
    QSizePolicy keepPlace = m_skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keepPlace);

    // The arrow and "Get Started" share one slot on the right, as wide as the wider of them.
    auto* right = new QStackedWidget(panel);
    right->setObjectName(QStringLiteral("introRightSlot"));
    right->addWidget(m_next);
    right->addWidget(m_getStarted);
    connect(m_pager, &IntroPager::currentChanged, right, [right, this](int page) {
        right->setCurrentWidget(page == pageCount - 1 ? static_cast<QWidget*>(m_getStarted) : m_next);
    });

    auto* leftSlot = new QWidget(panel);
    auto* leftLayout = new QHBoxLayout(leftSlot);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_skip, 0, Qt::AlignLeft | Qt::AlignVCenter);
    leftSlot->setMinimumWidth(right->sizeHint().width());
    right->setMinimumWidth(leftSlot->sizeHint().width());

    row->addWidget(leftSlot, 1);
    row->addWidget(m_dots, 0, Qt::AlignCenter);
    auto* rightSlot = new QWidget(panel);
    auto* rightLayout = new QHBoxLayout(rightSlot);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    rightLayout->addWidget(right);
    row->addWidget(rightSlot, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pager, 1);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 8, 16, 16);
    foot->addWidget(panel);
    layout->addLayout(foot);

    connect(m_skip, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::skip);
    connect(m_next, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::next);
    connect(m_getStarted, &QAbstractButton::clicked, this, &IntroductionScreenWrapper::getStarted);
    connect(m_pager, &IntroPager::currentChanged, this, &IntroductionScreenWrapper::updateControls);
    updateControls(0);
}

int IntroductionScreenWrapper::currentPage() const {
    return m_pager->currentIndex();
}

bool IntroductionScreenWrapper::isMoving() const {
    return m_pager->isMoving();
}

void IntroductionScreenWrapper::updateControls(int page) {
    const bool last = page == pageCount - 1;
    m_skip->setVisible(!last);
    m_dots->setCurrent(page);
    (last ? static_cast<QWidget*>(m_getStarted) : m_next)->setFocus();
}

void IntroductionScreenWrapper::next() {
    if (isMoving())
        return;
    m_pager->moveTo(currentPage() + 1, moveMs);
}

void IntroductionScreenWrapper::skip() {
    m_pager->moveTo(pageCount - 1, moveMs);
}

void IntroductionScreenWrapper::getStarted() {
    if (isMoving() || currentPage() != pageCount - 1)
        return;
    // The store writes at once, so the write is done when this returns.
    Preferences::setBool(QStringLiteral("isFirstLaunch"), false);
    if (Navigator* navigator = Navigator::of(this))
        navigator->replace(new HomePage);
}

void IntroductionScreenWrapper::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
        next();
        return;
    case Qt::Key_Left:
        if (!isMoving())
            m_pager->moveTo(currentPage() - 1, moveMs);
        return;
    default:
        Screen::keyPressEvent(event);
    }
}
