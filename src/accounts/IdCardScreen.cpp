/*
 * Builds a scrolling guide to getting the university ID card: an icon, a heading, one card per
 * entry of a fixed four-step table, and a button that opens the admission portal address taken
 * from settings. The screen paints a vertical fade behind the page, and on each resize it widens
 * the side margins to keep the content column at most 760 px wide. The constructor calls
 * buildPage, which stores the page that resizeEvent later adjusts.
 */
#include "accounts/IdCardScreen.h"

#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Plain C strings let the table be constexpr; each one is read with fromLatin1 when its card is
// built, so only Latin-1 text displays correctly.
struct Step {
    const char* number;
    const char* icon;
    const char* title;
    const char* description;
};

// Table order is display order, and each number string is both drawn in the circle and used in the
// card's object name.
constexpr Step steps[] = {
    {"1", "login", "Log in to the DARNU Student Portal",
     "Use your enrollment number and password to access your account."},
    {"2", "menu_book", "Navigate to the My Applications",
     "Look for the \"ID Card\" or \"Download ID Card\" option in the menu."},
    {"3", "content_copy", "Copy your Enrollment number", "Get Enrollment number for unlocking ID card pdf."},
    {"4", "download", "Download your ID Card",
     "Click on the Download button then enter your enrollment number and save the PDF file."},
};

// The step number in a filled indigo circle.
class StepNumber final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepNumber)
public:
    explicit StepNumber(const QString& number, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_number(number) {
        // A fixed square size keeps the ellipse drawn from rect() a true circle.
        setFixedSize(36, 36);
        setAccessibleName(QStringLiteral("Step ") + number);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Tokens::primary);
        p.drawEllipse(rect());
        QFont font = p.font();
        // A pixel size rather than a point size, so the digit keeps its fit inside the fixed 36 px
        // circle.
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Tokens::textOnPrimary);
        p.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// The card is made without a parent; adding it to the page column reparents it.
QWidget* stepCard(const Step& step) {
    auto* card = new Card;
    // Step "3" gives the object name "step3".
    card->setObjectName(QStringLiteral("step%1").arg(QString::fromLatin1(step.number)));
    card->setInteractive(false);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::padding, Card::padding, Card::padding + 4, Card::padding);
    row->setSpacing(16);
    // Top alignment keeps the circle beside the title when the description wraps onto several
    // lines.
    row->addWidget(new StepNumber(QString::fromLatin1(step.number), card), 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new IconLabel(QString::fromLatin1(step.icon), 22, Tokens::primary, card));
    auto* title = new Label(QString::fromLatin1(step.title), Label::Role::Heading, card);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setWordWrap(true);
    // Stretch 1 gives the title all the width left beside the icon, so it wraps there.
    titleRow->addWidget(title, 1);
    text->addLayout(titleRow);
    auto* description = new Label(QString::fromLatin1(step.description), Label::Role::Secondary, card);
    description->setObjectName(QStringLiteral("stepDescription"));
    description->setWordWrap(true);
    text->addWidget(description);
    // Stretch 1 gives the text column all the width beside the step number.
    row->addLayout(text, 1);
    return card;
}

} // namespace

IdCardScreen::IdCardScreen(QWidget* parent)
    : Screen(parent) {
    setObjectName(QStringLiteral("idCardScreen"));
    setAccessibleName(QStringLiteral("DARNU ID Card Download"));
    auto* scaffold = new Scaffold(this, QStringLiteral("DARNU ID Card Download"));
    scaffold->titleBar()->setObjectName(QStringLiteral("idCardTitleBar"));
    scaffold->setBody(buildPage());
}

QWidget* IdCardScreen::buildPage() {
    // Kept in m_page because resizeEvent rewrites its side margins.
    m_page = new ScrollPage(this);
    m_page->setObjectName(QStringLiteral("idCardPage"));
    // The screen paints its own fading background behind the page.
    m_page->showScreenBackground();
    // The left and right margins set here are replaced on the first resize; only the top and
    // bottom ones last.
    m_page->setContentMargins(Tokens::spacing + 8);
    m_page->setContentSpacing(Tokens::spacing);
    QVBoxLayout* column = m_page->contentLayout();

    column->addSpacing(8);
    auto* cardIcon = new IconLabel(QStringLiteral("credit_card"), 72, Tokens::primary);
    cardIcon->setObjectName(QStringLiteral("idCardIcon"));
    cardIcon->setCircle(Tokens::indigo100, 120);
    column->addWidget(cardIcon, 0, Qt::AlignHCenter);
    auto* heading = new Label(QStringLiteral("Download Your DARNU ID Card"), Label::Role::Headline);
    heading->setObjectName(QStringLiteral("idCardHeading"));
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(8);

    // One card per table entry, in table order.
    for (const Step& step : steps)
        column->addWidget(stepCard(step));

    column->addSpacing(8);
    auto* download =
        new Button(QStringLiteral("Download ID Card"), Button::Kind::Filled, QStringLiteral("downloadIdCardButton"));
    download->setIconName(QStringLiteral("download"));
    download->setMinimumHeight(44);
    connect(download, &QAbstractButton::clicked, this, &IdCardScreen::navigateToWebView);
    column->addWidget(download, 0, Qt::AlignHCenter);
    column->addStretch();
    return m_page;
}

void IdCardScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient fade(0, 0, 0, height());
    // The fade runs from the primary tint at the top to the plain background at the bottom,
    // visible through the page.
    fade.setColorAt(0, Tokens::primaryTint);
    fade.setColorAt(1, Tokens::background);
    p.fillRect(rect(), fade);
}

void IdCardScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    // A readable column on wide windows: at most 760 wide, centred.
    const int side = qMax(Tokens::spacing + 8, (width() - 760) / 2);
    // Only the sides change; the top and bottom margins are copied back unchanged.
    QMargins margins = m_page->contentLayout()->contentsMargins();
    margins.setLeft(side);
    margins.setRight(side);
    m_page->contentLayout()->setContentsMargins(margins);
}

void IdCardScreen::navigateToWebView() {
    // The portal address is read from settings at each press and handed over, with this screen,
    // for opening.
    const QString address = Settings::value(QStringLiteral("university.admission_portal"));
    openAddressOrReport(this, address);
}

#include "IdCardScreen.moc"
