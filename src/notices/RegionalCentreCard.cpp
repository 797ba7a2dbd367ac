/*
 * Builds one expandable directory card over a shared centre record. The header is built at once.
 * The body, with the details, spinner, failure line and buttons, is built by refresh the first
 * time the card is shown expanded. refresh is where state turns into visibility: expansion follows
 * m_expanded, and the body's contents follow whether the record has details and whether m_failed
 * is set. Clicks, Retry and showUnreachable change that state and then call refresh, and fetching
 * is left to whoever listens to the emitted signals.
 */
#include "RegionalCentreCard.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RegionalCentreCard::RegionalCentreCard(std::shared_ptr<RegionalCentre> centre, bool expanded, QWidget* parent)
    : Card(parent)
    , m_centre(std::move(centre))
    , m_chevron(new IconLabel(QStringLiteral("expand_more"), Tokens::iconSize, Tokens::textSecondary)) {
    setObjectName(QStringLiteral("centreCard"));
    setAccessibleName(m_centre->title);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, 12, padding, 12);
    column->setSpacing(12);
    column->addLayout(buildHeader());
    // A click flips the state and reports it. setExpanded itself emits nothing, so a state set
    // from outside is not echoed back as a signal.
    connect(this, &Card::clicked, this, [this] {
        setExpanded(!m_expanded);
        Q_EMIT expandedChanged(m_expanded);
    });

    // Assigned after the column layout exists, so the first refresh can build the body straight
    // away for a card that is made expanded.
    m_expanded = expanded;
    refresh();
}

QHBoxLayout* RegionalCentreCard::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(padding);
    auto* pin = new IconLabel(QStringLiteral("location_on"), Tokens::iconSize, Tokens::primary, this);
    pin->setCircle(Tokens::primaryTint, 40);
    header->addWidget(pin, 0, Qt::AlignVCenter);
    auto* title = new Label(m_centre->title, Label::Role::BodyStrong, this);
    title->setObjectName(QStringLiteral("centreTitle"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    // The chevron is made without a parent in the initializer list and becomes owned by this card
    // only from here.
    m_chevron->setParent(this);
    header->addWidget(m_chevron, 0, Qt::AlignVCenter);
    return header;
}

void RegionalCentreCard::buildBody() {
    m_body = new QWidget(this);
    m_details = new Label(QString(), Label::Role::Body, m_body);
    m_spinner = new Spinner(m_body, 28);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_details->setObjectName(QStringLiteral("centreDetails"));
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body->addWidget(m_details);
    m_spinner->setObjectName(QStringLiteral("centreDetailsSpinner"));
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_unreachable = new QWidget(m_body);
    m_unreachable->setObjectName(QStringLiteral("centreDetailsUnreachable"));
    auto* failure = new QHBoxLayout(m_unreachable);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(8);
    auto* why =
        new Label(QStringLiteral("The centre's page could not be reached."), Label::Role::Secondary, m_unreachable);
    why->setWordWrap(true);
    failure->addWidget(why, 1);
    auto* retry = new Button(QStringLiteral("Retry"), Button::Kind::Text, QStringLiteral("retryButton"), m_unreachable);
    // Clearing m_failed first puts the spinner back in place of the failure line before listeners
    // start a new read.
    connect(retry, &QAbstractButton::clicked, this, [this] {
        m_failed = false;
        refresh();
        Q_EMIT retryRequested();
    });
    failure->addWidget(retry);
    body->addWidget(m_unreachable);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* open =
        new Button(QStringLiteral("Open Website"), Button::Kind::Tonal, QStringLiteral("openWebsiteButton"), m_body);
    open->setIconName(QStringLiteral("open_in_new"));
    auto* share =
        new Button(QStringLiteral("Share Details"), Button::Kind::Tonal, QStringLiteral("shareDetailsButton"), m_body);
    share->setIconName(QStringLiteral("share"));
    buttons->addWidget(open, 1);
    buttons->addWidget(share, 1);
    body->addLayout(buttons);
    connect(open, &QAbstractButton::clicked, this, &RegionalCentreCard::openWebsiteClicked);
    connect(share, &QAbstractButton::clicked, this, &RegionalCentreCard::shareClicked);
    // Appended to the constructor's column, under the header.
    layout()->addWidget(m_body);
}

void RegionalCentreCard::setExpanded(bool expanded) {
    m_expanded = expanded;
    refresh();
}

void RegionalCentreCard::refresh() {
    m_chevron->setIconName(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    Accessibility::setExpanded(this, m_expanded);
    // The body is made when first opened: a long list makes many cards and few are opened.
    if (!m_body) {
        if (!m_expanded)
            return;
        buildBody();
    }
    m_body->setVisible(m_expanded);
    // Details win over the failure: once the record has them, the spinner and the failure line are
    // both hidden even if m_failed is still set.
    const bool hasDetails = m_centre->details.has_value();
    m_details->setText(m_centre->details.value_or(QString()));
    m_details->setVisible(hasDetails);
    m_spinner->setVisible(!hasDetails && !m_failed);
    m_unreachable->setVisible(!hasDetails && m_failed);
}

void RegionalCentreCard::showUnreachable() {
    // The flag stays set until Retry clears it, so later refreshes keep showing the failure line
    // for as long as no details exist.
    m_failed = true;
    refresh();
}
