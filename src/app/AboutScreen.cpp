/*
 * Builds a scrolling page of fixed content: a header with the icon, name and version, four text
 * cards, and a Join Us button. The constructor assembles the page once through buildPage, which
 * calls the three add methods from top to bottom on the same column. Only the version label
 * changes later: it shows the placeholder held in m_versionText until PackageInfo answers, and
 * then the fetched version. The university's web address and the community group's address come
 * from Settings; the first is read when the page is built, the second at each click.
 */
#include "app/AboutScreen.h"

#include "app/PackageInfo.h"
#include "app/WebLinks.h"
#include "platform/Settings.h"
#include "platform/ui/Card.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A card that does not react to clicks, holding a heading and a wrapping, selectable body. The
// object name tags the card, and with Heading or Body appended it tags each of the two labels.
QWidget* section(const QString& heading, const QString& body, const QString& objectName) {
    auto* card = new Card;
    card->setObjectName(objectName);
    card->setInteractive(false);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(Card::padding + 4, Card::padding, Card::padding + 4, Card::padding + 2);
    layout->setSpacing(8);
    auto* title = new Label(heading, Label::Role::Heading, card);
    title->setObjectName(objectName + QStringLiteral("Heading"));
    layout->addWidget(title);
    auto* text = new Label(body, Label::Role::Body, card);
    text->setObjectName(objectName + QStringLiteral("Body"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    return card;
}

} // namespace

AboutScreen::AboutScreen(QWidget* parent)
    : Screen(parent)
    , m_version(new Label(QString(), Label::Role::Secondary)) {
    setObjectName(QStringLiteral("aboutScreen"));
    setAccessibleName(QStringLiteral("About Tavrin"));
    auto* scaffold = new Scaffold(this, QStringLiteral("About Tavrin"));
    scaffold->titleBar()->setObjectName(QStringLiteral("aboutTitleBar"));
    scaffold->setBody(buildPage());
    loadAppVersion();
}

QWidget* AboutScreen::buildPage() {
    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("aboutPage"));
    page->setContentMargins(Tokens::spacing + 8);
    keepReadableWidth(page, 760, Tokens::spacing + 8);
    page->setContentSpacing(Tokens::spacing);
    QVBoxLayout* column = page->contentLayout();
    addHeader(column);
    addSections(column);
    addJoinUs(column);
    column->addStretch();
    return page;
}

void AboutScreen::addHeader(QVBoxLayout* column) {
    // Header: icon, name, version.
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("aboutIcon"));
    // The icon is scaled to 112 logical pixels expressed in device pixels and then tagged with the
    // ratio. At a ratio of 2 it is 224x224 pixels drawn in a 112x112 space, so it stays sharp.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap(QStringLiteral(":/assets/app_icon.png"))
                         .scaled(QSize(112, 112) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    icon->setPixmap(pixmap);
    icon->setAccessibleName(QStringLiteral("Tavrin icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The name in type larger than any role: the header's one big line.
    auto* name = new QLabel(QStringLiteral("Tavrin"));
    name->setFont(Theme::font(32, QFont::Bold));
    name->setObjectName(QStringLiteral("aboutName"));
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setAlignment(Qt::AlignHCenter);
    // Unless the fetch has already answered, m_versionText still holds its initial placeholder
    // here.
    m_version->setText(QStringLiteral("Version ") + m_versionText);
    column->addWidget(m_version);
    column->addSpacing(8);
}

void AboutScreen::addSections(QVBoxLayout* column) {
    // Read once, when the page is built, and inserted into the team card's text.
    const QString university = Settings::value(QStringLiteral("university.website"));
    column->addWidget(section(QStringLiteral("Our Mission"),
                              QStringLiteral("Tavrin aims to simplify and enhance the learning experience for DARNU "
                                             "students by providing Free and easy access to study materials, "
                                             "assignments, and important resources."),
                              QStringLiteral("missionSection")));
    column->addWidget(section(QStringLiteral("Key Features"),
                              QStringLiteral("• Access to solved assignments and questions\n• Study materials and "
                                             "previous year papers\n• Easy navigation to DARNU portals\n• Regular "
                                             "updates on DARNU news and events"),
                              QStringLiteral("featuresSection")));
    column->addWidget(section(
        QStringLiteral("Our Team"),
        QStringLiteral("Tavrin is developed and maintained by a dedicated team of DARNU alumni and students who "
                       "understand the unique needs of distance learners. We are not affiliated with, endorsed by, "
                       "or in any way officially connected to the Distance Academic Resource Network University "
                       "(DARNU) which can be found at ") +
            university + QStringLiteral(" "),
        QStringLiteral("teamSection")));
    column->addWidget(section(QStringLiteral("Note"),
                              QStringLiteral("This app is managed by DARNU community students. All contents are from "
                                             "public sources and free of cost."),
                              QStringLiteral("noteSection")));
}

void AboutScreen::addJoinUs(QVBoxLayout* column) {
    column->addSpacing(8);
    auto* join = new Label(QStringLiteral("Join Us"), Label::Role::Heading);
    join->setObjectName(QStringLiteral("joinUsHeading"));
    join->setAlignment(Qt::AlignHCenter);
    column->addWidget(join);
    // Made without a parent; adding it to the column gives it one.
    auto* telegram = new IconButton(QStringLiteral("telegram"), QStringLiteral("Telegram Group"),
                                    QStringLiteral("aboutTelegramButton"), nullptr, Tokens::primary);
    // A 48-pixel icon inside a 72-pixel square button.
    telegram->setIconSize(QSize(48, 48));
    telegram->setFixedSize(72, 72);
    connect(telegram, &QAbstractButton::clicked, this, &AboutScreen::launchUrl);
    column->addWidget(telegram, 0, Qt::AlignHCenter);
}

void AboutScreen::loadAppVersion() {
    // The answer arrives later through the callback, with this screen as its context; it replaces
    // both the stored text and the label's text.
    PackageInfo::fetchVersion(this, [this](const QString& version) {
        m_versionText = version;
        m_version->setText(QStringLiteral("Version ") + m_versionText);
    });
}

// The qualified call inside reaches the free function launchUrl, not this member; the address is
// read from Settings at each click.
void AboutScreen::launchUrl() {
    ::launchUrl(Settings::value(QStringLiteral("product.community_group")));
}
