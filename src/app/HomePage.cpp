/*
 * Builds the home screen: a title bar with a menu button and a group badge, a body that switches
 * between a side navigation rail and a bottom bar depending on width, and a content area that
 * shows one destination at a time. The Home destination is built here from a banner, two square
 * cards, a wide card and the sections of homeSections(). Other destinations, and the screens that
 * cards and drawer items push, come from factories on HomeTargets::instance(), any of which may be
 * unset. An event filter on m_body sends resizes to updateLayoutMode(), which rebuilds the shown
 * destination only when the mode flips.
 */
#include "app/HomePage.h"

#include "app/HomeBanner.h"
#include "app/HomeModel.h"
#include "app/HomeTargets.h"
#include "app/PackageInfo.h"
#include "app/TelegramBadge.h"
#include "app/WebLinks.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/BottomNavigationBar.h"
#include "platform/ui/Card.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationRail.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Pushes the screen of `target` on top of the home screen.
void openTarget(QWidget* page, HomeTargets::ScreenFactory HomeTargets::*target) {
    // The factory is read through the member pointer at call time. If the factory is empty, or no
    // Navigator is found above the page, the click does nothing.
    const HomeTargets::ScreenFactory& make = HomeTargets::instance().*target;
    Navigator* navigator = Navigator::of(page);
    if (make && navigator)
        navigator->pushNew(make);
}

// The small white "2024" badge under a square card's label.
class YearBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YearBadge)
public:
    // Fixed at 52 by 22; the text also serves as the accessible name.
    YearBadge(const QString& text, const QColor& color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_text(text)
        , m_color(color) {
        setAccessibleName(text);
        setFixedSize(52, 22);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Tokens::surface);
        // A corner radius of half the height (11 for the 22-pixel badge) turns both ends into
        // semicircles, so the badge draws as a pill.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(Theme::font(12, QFont::Bold));
        // The text takes the colour of the card the badge sits on, so each badge matches its card.
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

// The drawer's header: the application icon in a white circle over an indigo gradient.
class DrawerHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawerHeader)
public:
    // The top margin of 96 keeps the title and tagline below the icon circle, which is painted
    // from y 20 to 88 inside the 176-pixel height.
    explicit DrawerHeader(QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(QStringLiteral(":/assets/app_icon.png")) {
        setObjectName(QStringLiteral("drawerHeader"));
        setFixedHeight(176);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 96, 20, 18);
        layout->setSpacing(2);
        auto* name = new Label(QStringLiteral("Tavrin"), Label::Role::Headline, this);
        name->setOnColor(true);
        name->setObjectName(QStringLiteral("drawerTitle"));
        auto* tagline = new Label(QStringLiteral("Your DARNU Companion"), Label::Role::Body, this);
        tagline->setOnColor(true);
        tagline->setObjectName(QStringLiteral("drawerTagline"));
        layout->addWidget(name);
        layout->addWidget(tagline);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Tokens::primary);
        gradient.setColorAt(1, Tokens::primaryDark);
        p.fillRect(rect(), gradient);
        // The white circle is 68 across. The clip below is inset 6 on each side (56 across) while
        // the pixmap is inset only 4 (60 across), so the icon's edge is cut to a clean circle and
        // a white ring of 6 pixels stays around it.
        const QRectF circle(20, 20, 68, 68);
        p.setPen(Qt::NoPen);
        p.setBrush(Tokens::surface);
        p.drawEllipse(circle);
        QPainterPath clip;
        clip.addEllipse(circle.adjusted(6, 6, -6, -6));
        p.setClipPath(clip);
        p.drawPixmap(circle.adjusted(4, 4, -4, -4), m_icon, m_icon.rect());
    }

private:
    QPixmap m_icon;
};

} // namespace

// updateLayoutMode() reads m_body, m_rail and m_bottomBar, so it can only run once buildBody() has
// created them; it is what first fills the content area.
HomePage::HomePage(QWidget* parent)
    : Screen(parent) {
    setObjectName(QStringLiteral("homePage"));
    setAccessibleName(QStringLiteral("Home"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Tavrin"));
    buildTitleBar(scaffold->titleBar());
    scaffold->setBody(buildBody());
    m_rail->setCurrentIndex(0);
    m_bottomBar->setCurrentIndex(0);
    updateLayoutMode();
}

void HomePage::buildTitleBar(TitleBar* bar) {
    bar->setObjectName(QStringLiteral("homeTitleBar"));
    bar->setTitleBold(true);
    bar->setBack(TitleBar::Back::Hidden);
    bar->setNavigationIcon(QStringLiteral("menu"), QStringLiteral("Open menu"));
    // The menu icon opens the drawer, in place of a back button, which is hidden.
    connect(bar, &TitleBar::navigationClicked, this, &HomePage::openDrawer);
    auto* telegram = new TelegramBadge;
    // The badge opens the same group address as the drawer's group item.
    connect(telegram, &TelegramBadge::clicked, this, &HomePage::launchTelegramURL);
    bar->addTrailingWidget(telegram);
}

QWidget* HomePage::buildBody() {
    // The rail beside the destination on wide windows, the bottom bar under it on narrow ones.
    m_body = new QWidget(this);
    // Both navigation widgets are built and kept; only their visibility changes with width, so the
    // selected index has to be kept the same on both.
    m_rail = new NavigationRail(m_body);
    m_bottomBar = new BottomNavigationBar(m_body);
    m_contentLayout = new QVBoxLayout;
    m_rail->setObjectName(QStringLiteral("homeRail"));
    m_bottomBar->setObjectName(QStringLiteral("homeBottomBar"));
    const QList<HomeDestination> destinations = homeDestinations();
    for (const HomeDestination& destination : destinations) {
        // One destination gives two distinct object names through the prefixes, for example
        // rail_homeDestination and bar_homeDestination.
        m_rail->addDestination(destination.icon, destination.label, QStringLiteral("rail_") + destination.objectName);
        m_bottomBar->addDestination(destination.icon, destination.label,
                                    QStringLiteral("bar_") + destination.objectName);
    }
    // Both signals go to setSelectedIndex, which sets the index back on both widgets, so the
    // hidden one already matches when the mode flips.
    connect(m_rail, &NavigationRail::destinationSelected, this, &HomePage::setSelectedIndex);
    connect(m_bottomBar, &BottomNavigationBar::destinationSelected, this, &HomePage::setSelectedIndex);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // A stretch factor of 1 gives the destination all spare height and leaves the bottom bar at
    // its own height underneath.
    column->addLayout(m_contentLayout, 1);
    column->addWidget(m_bottomBar);
    auto* bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_rail);
    bodyLayout->addLayout(column, 1);
    // The filter watches m_body rather than the page, because the body's width is what
    // homeUsesRail and contentAreaWidth measure.
    m_body->installEventFilter(this);
    return m_body;
}

int HomePage::contentAreaWidth() const {
    // While the rail shows, Tokens::railWidth is taken off the body width, and the section grids
    // choose their column count from what is left.
    return m_railShown ? m_body->width() - Tokens::railWidth : m_body->width();
}

bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        updateLayoutMode();
    // The resize is passed on, not consumed, so other handling of it still runs.
    return Screen::eventFilter(watched, event);
}

void HomePage::updateLayoutMode() {
    const bool rail = homeUsesRail(m_body->width());
    // Only a change of mode goes further. Ordinary resizes within one mode return here and keep
    // the current destination with its state.
    if (m_modeKnown && rail == m_railShown)
        return;
    m_modeKnown = true;
    m_railShown = rail;
    m_rail->setVisible(rail);
    m_bottomBar->setVisible(!rail);
    // A layout change builds the shown destination afresh, as a visit does.
    showDestination();
}

// Indexes out of range are ignored, and so is a destination whose factory is set to an empty
// function. In both cases neither widget's selection moves. Home's null member pointer passes this
// check and leads to the home content.
void HomePage::setSelectedIndex(int index) {
    const QList<HomeDestination> destinations = homeDestinations();
    if (index < 0 || index >= destinations.size())
        return;
    const auto screen = destinations[index].screen;
    if (screen && !(HomeTargets::instance().*screen))
        return;
    // Set on both widgets, so a selection made on the rail also shows on the bottom bar and the
    // other way round.
    m_rail->setCurrentIndex(index);
    m_bottomBar->setCurrentIndex(index);
    // Choosing the shown destination again keeps its screen with its state (search, selection, edits, scroll).
    if (index == m_selectedIndex && m_destination)
        return;
    m_selectedIndex = index;
    showDestination();
}

// Returns the shown destination's own answer when that widget is a Screen; otherwise, or when
// nothing is shown, returns true.
bool HomePage::handleBackRequest() {
    if (auto* destination = qobject_cast<Screen*>(m_destination.data()))
        return destination->handleBackRequest();
    return true;
}

void HomePage::showDestination() {
    // The old destination leaves the layout and is hidden at once, but is deleted only later. A
    // call made from inside one of its own signal handlers therefore does not delete it under its
    // caller.
    if (m_destination) {
        m_contentLayout->removeWidget(m_destination);
        m_destination->hide();
        m_destination->deleteLater();
    }
    // QList::value gives a default-built HomeDestination for a bad index; its screen is null, so
    // the home content is shown instead.
    const auto screen = homeDestinations().value(m_selectedIndex).screen;
    QWidget* widget = nullptr;
    if (screen && HomeTargets::instance().*screen)
        widget = (HomeTargets::instance().*screen)();
    // A factory that returns null also falls back to the home content.
    if (!widget)
        widget = buildHomeContent();
    widget->setParent(m_body);
    m_contentLayout->addWidget(widget);
    widget->show();
    // m_destination is what setSelectedIndex checks to keep a re-chosen destination and what the
    // next call removes.
    m_destination = widget;
}

// The home content is built afresh on each visit and on each mode flip, so its addresses and
// sections are read from settings again every time.
QWidget* HomePage::buildHomeContent() {
    auto* page = new ScrollPage;
    page->setObjectName(QStringLiteral("homeContent"));
    page->setAccessibleName(QStringLiteral("Home"));
    page->setContentMargins(Tokens::spacing);
    page->setContentSpacing(Tokens::spacing);
    QVBoxLayout* column = page->contentLayout();
    column->addWidget(buildBanner(), 0, Qt::AlignHCenter);
    column->addWidget(buildSquareCards());
    column->addWidget(buildAiCard());
    // homeSections() is called here for the count and again inside each buildSection, so settings
    // are read once more for every section.
    const int sectionCount = int(homeSections().size());
    for (int i = 0; i < sectionCount; ++i)
        column->addWidget(buildSection(i));
    column->addStretch();
    return page;
}

QWidget* HomePage::buildBanner() {
    // The address joins the codehost.asset_store setting with the banner's path.
    auto* banner = new HomeBanner(
        Settings::address(QStringLiteral("codehost.asset_store"), QStringLiteral("assets/tavrin_banner.png")));
    banner->setObjectName(QStringLiteral("homeBanner"));
    return banner;
}

QWidget* HomePage::buildSquareCards() {
    struct Square {
        QString label;
        QString icon;
        QColor color;
        QString objectName;
        HomeTargets::ScreenFactory HomeTargets::*screen;
    };
    // Each card's factory is a member pointer captured in its click lambda and looked up only when
    // the card is clicked.
    const Square squares[] = {
        {QStringLiteral("Assignments Qns."), QStringLiteral("help"), Tokens::deepPurple,
         QStringLiteral("assignmentsCard"), &HomeTargets::assignments},
        {QStringLiteral("Solved Assignments"), QStringLiteral("check_circle"), Tokens::teal,
         QStringLiteral("solvedAssignmentsCard"), &HomeTargets::solvedAssignments},
    };

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("squareCards"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tokens::spacing);
    for (const Square& square : squares) {
        auto* card = new Card(row);
        card->setObjectName(square.objectName);
        card->setAccessibleName(square.label);
        card->setColor(square.color);
        card->setMinimumHeight(168);
        card->setMaximumHeight(200);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(Card::padding, Card::padding + 4, Card::padding, Card::padding + 4);
        inner->setSpacing(8);
        auto* icon = new IconLabel(square.icon, 30, Tokens::textOnPrimary, card);
        // A translucent circle 56 across behind a 30-point icon; the fixed size keeps the circle
        // from stretching with the card.
        icon->setCircle(Tokens::withAlpha(Tokens::textOnPrimary, 56), 56);
        icon->setFixedSize(56, 56);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        auto* label = new Label(square.label, Label::Role::Title, card);
        label->setOnColor(true);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        inner->addWidget(label);
        // Always reads 2024 and uses the card's colour for its text.
        auto* badge = new YearBadge(QStringLiteral("2024"), square.color, card);
        badge->setObjectName(square.objectName + QStringLiteral("Badge"));
        inner->addWidget(badge, 0, Qt::AlignHCenter);
        layout->addWidget(card, 1);

        // The target is captured by value from square, which ends with each pass of the loop.
        connect(card, &Card::clicked, this, [this, target = square.screen] { openTarget(this, target); });
    }
    return row;
}

QWidget* HomePage::buildAiCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("aiCard"));
    card->setAccessibleName(QStringLiteral("Tavrin AI for Assignments, Projects etc."));
    card->setGradient(Tokens::gradientGreen, Tokens::primary);
    card->setMinimumHeight(76);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::padding + 4, Card::padding, Card::padding + 4, Card::padding);
    row->setSpacing(14);
    auto* sparkle = new IconLabel(QStringLiteral("auto_awesome"), 28, Tokens::textOnPrimary, card);
    sparkle->setCircle(Tokens::withAlpha(Tokens::textOnPrimary, 48), 48);
    sparkle->setFixedSize(48, 48);
    row->addWidget(sparkle);
    auto* text = new Label(QStringLiteral("Tavrin AI for Assignments, Projects etc."), Label::Role::BodyStrong, card);
    text->setOnColor(true);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    row->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 24, Tokens::textOnPrimary, card));
    // Same path as the other cards: the chat factory is read on click and pushed only if it is
    // set.
    connect(card, &Card::clicked, this, [this] { openTarget(this, &HomeTargets::chat); });
    return card;
}

QWidget* HomePage::buildSection(int sectionIndex) {
    // Copies one section from a fresh homeSections(); an index out of range gives an empty
    // section, which means an empty heading and no cards.
    const HomeSection section = homeSections().value(sectionIndex);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("section%1").arg(sectionIndex));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(10);
    auto* heading = new Label(section.title, Label::Role::Heading, box);
    heading->setObjectName(QStringLiteral("sectionHeading%1").arg(sectionIndex));
    layout->addWidget(heading);

    auto* grid = new ResponsiveGrid(box);
    grid->setObjectName(QStringLiteral("sectionGrid%1").arg(sectionIndex));
    grid->setSpacing(12);
    // Columns follow the content area beside the rail, not the grid's own width.
    grid->setColumnsFunction([this](int) { return homeGridColumns(contentAreaWidth()); });
    for (const HomeOption& option : section.options) {
        auto* card = new Card;
        card->setObjectName(option.objectName);
        card->setAccessibleName(option.label);
        card->setStripe(section.color, 6);
        card->setMinimumHeight(60);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(Card::padding, 12, Card::padding + 6, 12);
        row->setSpacing(12);
        row->addWidget(new IconLabel(option.icon, 26, section.color, card));
        auto* label = new Label(option.label, Label::Role::BodyStrong, card);
        // Long labels are cut short on the card; the tooltip keeps the full text.
        label->setElided(true);
        label->setToolTip(option.label);
        row->addWidget(label, 1);
        grid->addWidget(card);

        if (option.kind == HomeOption::Kind::Screen) {
            connect(card, &Card::clicked, this, [this, target = option.screen] { openTarget(this, target); });
        } else {
            // Title and address are copied into the lambda because section is a local that ends
            // with this call. Pdf and WebPage options both take this branch.
            const QString title = option.title;
            const QString address = option.address;
            connect(card, &Card::clicked, this, [this, title, address] { navigateToWebView(title, address); });
        }
    }
    layout->addWidget(grid);
    return box;
}

QWidget* HomePage::buildDrawerHeader() {
    return new DrawerHeader;
}

void HomePage::openDrawer() {
    // Returns early while m_drawer still refers to a drawer; on any other call a new Drawer,
    // header, item list and footer are built.
    if (m_drawer)
        return;
    auto* drawer = new Drawer(this);
    drawer->setObjectName(QStringLiteral("homeDrawer"));
    drawer->setAccessibleName(QStringLiteral("Menu"));
    m_drawer = drawer;
    drawer->setHeader(buildDrawerHeader());

    // Items that open a screen close the drawer first; items that hand an
    // address over ask for the hand-over, then close without waiting for it.
    auto addScreenItem = [this, drawer](const QString& icon, const QString& label, const QString& name,
                                        HomeTargets::ScreenFactory HomeTargets::*target) {
        QAbstractButton* item = drawer->addItem(icon, label, name);
        // The drawer closes before the screen is pushed, so the new screen does not open
        // underneath it.
        connect(item, &QAbstractButton::clicked, this, [this, drawer, target] {
            drawer->close();
            openTarget(this, target);
        });
    };
    auto addLinkItem = [this, drawer](const QString& icon, const QString& label, const QString& name,
                                      std::function<void()> action) {
        QAbstractButton* item = drawer->addItem(icon, label, name);
        // The action runs before the drawer closes. The std::function is moved into the lambda, so
        // it lives as long as the connection does.
        connect(item, &QAbstractButton::clicked, this, [drawer, action = std::move(action)] {
            action();
            drawer->close();
        });
    };
    // Reads a settings value from a Latin-1 key each time a link item is clicked, not when the
    // drawer is built.
    auto setting = [](const char* key) { return Settings::value(QString::fromLatin1(key)); };

    addScreenItem(QStringLiteral("badge"), QStringLiteral("Get ID Card"), QStringLiteral("idCardItem"),
                  &HomeTargets::idCard);
    addLinkItem(QStringLiteral("language"), QStringLiteral("Website"), QStringLiteral("websiteItem"),
                [this, setting] { launchUrl(setting("product.website")); });
    addLinkItem(QStringLiteral("star_rate"), QStringLiteral("Rate Us"), QStringLiteral("rateItem"),
                [this, setting] { launchUrl(setting("product.store_page")); });
    addLinkItem(QStringLiteral("privacy_tip"), QStringLiteral("Privacy Policy"), QStringLiteral("privacyItem"), [this] {
        launchUrl(Settings::address(QStringLiteral("product.website"), QStringLiteral("/privacy-policy.html")));
    });
    addScreenItem(QStringLiteral("quiz"), QStringLiteral("FAQs"), QStringLiteral("faqItem"), &HomeTargets::faq);
    addLinkItem(QStringLiteral("apps"), QStringLiteral("More Apps"), QStringLiteral("moreAppsItem"),
                [this, setting] { launchUrl(setting("product.maker_store_page")); });
    addLinkItem(QStringLiteral("share"), QStringLiteral("Share"), QStringLiteral("shareItem"),
                [] { Platform::share().shareText(shareText()); });
    addScreenItem(QStringLiteral("info"), QStringLiteral("About Us"), QStringLiteral("aboutItem"), &HomeTargets::about);
    addLinkItem(QStringLiteral("telegram"), QStringLiteral("Telegram Group"), QStringLiteral("telegramItem"),
                [this] { launchTelegramURL(); });

    // The version is read each time the drawer is built; nothing shows until it is known.
    auto* version = new Label(QString(), Label::Role::Caption);
    version->setObjectName(QStringLiteral("drawerVersion"));
    version->setContentsMargins(24, 12, 24, 16);
    // The footer starts empty and fetchVersion fills it later, setting the text to "Version: "
    // plus the value and copying that into the accessible name.
    PackageInfo::fetchVersion(version, [version](const QString& text) {
        version->setText(QStringLiteral("Version: ") + text);
        version->setAccessibleName(version->text());
    });
    drawer->setFooter(version);
    drawer->open();
}

void HomePage::navigateToWebView(const QString& title, const QString& address) {
    ::navigateToWebView(this, title, address);
}

void HomePage::launchUrl(const QString& address) {
    ::launchUrl(address);
}

void HomePage::launchTelegramURL() {
    // Shared by the title-bar badge and the drawer's group item, so both open the same
    // community_group address.
    launchUrl(Settings::value(QStringLiteral("product.community_group")));
}

#include "HomePage.moc"
