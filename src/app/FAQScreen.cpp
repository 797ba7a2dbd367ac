/*
 * Builds the FAQ screen, a scrolling list of collapsible cards with one card per entry of faqs();
 * each card shows its question and reveals its answer when clicked. A FAQCard lays out a header
 * row (icon, wrapped question, chevron) above a tinted answer band that starts hidden. The card's
 * own clicked signal toggles setExpanded, which keeps the band's visibility, the chevron icon and
 * the accessible expanded state in step. FAQScreen creates the cards in list order and keeps them
 * in m_cards, which cards() returns.
 */
#include "app/FAQScreen.h"

#include "app/FAQ.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FAQCard::FAQCard(const QString& question, const QString& answer, QWidget* parent)
    : Card(parent)
    , m_answer(new QWidget(this))
    , m_chevron(new IconLabel(QStringLiteral("expand_more"), 24, Tokens::primary, this)) {
    // The question doubles as the accessible name, and the card is announced as collapsed to match
    // the answer band hidden further down.
    setAccessibleName(question);
    Accessibility::setExpanded(this, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Card::padding, 14, Card::padding, 14);
    header->setSpacing(14);
    header->addWidget(new IconLabel(QStringLiteral("question_answer"), 24, Tokens::primary, this), 0, Qt::AlignTop);
    auto* questionLabel = new Label(question, Label::Role::Heading, this);
    questionLabel->setObjectName(QStringLiteral("question"));
    questionLabel->setWordWrap(true);
    header->addWidget(questionLabel, 1);
    header->addWidget(m_chevron, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // The answer sits on a tinted band under the question.
    m_answer->setObjectName(QStringLiteral("answerBand"));
    Theme::setSurface(m_answer, Theme::Surface::Tint);
    auto* band = new QVBoxLayout(m_answer);
    // The extra 38 on the left is the 24-pixel question icon plus the header's spacing of 14, so
    // the answer text lines up under the question text.
    band->setContentsMargins(Card::padding + 38, 12, Card::padding, 16);
    auto* answerLabel = new Label(answer, Label::Role::Body, m_answer);
    answerLabel->setObjectName(QStringLiteral("answer"));
    answerLabel->setWordWrap(true);
    band->addWidget(answerLabel);
    layout->addWidget(m_answer);
    // The band is hidden after it joins the layout; only setExpanded shows it again.
    m_answer->hide();

    // The toggle reads m_expanded, so the stored flag, not the band's visibility, decides the next
    // state.
    connect(this, &Card::clicked, this, [this] { setExpanded(!m_expanded); });
}

// Updates all four pieces of state together; calling it with the current value simply applies the
// same state again.
void FAQCard::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_answer->setVisible(expanded);
    m_chevron->setIconName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    Accessibility::setExpanded(this, expanded);
}

FAQScreen::FAQScreen(QWidget* parent)
    : Screen(parent) {
    setObjectName(QStringLiteral("faqScreen"));
    setAccessibleName(QStringLiteral("FAQs"));
    setBackground(Background::Lavender);

    auto* scaffold = new Scaffold(this, QStringLiteral("FAQs"));
    scaffold->titleBar()->setObjectName(QStringLiteral("faqTitleBar"));
    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("faqList"));
    Accessibility::setRole(page->content(), QAccessible::List);
    page->setContentMargins(Tokens::spacing);
    keepReadableWidth(page, 860, Tokens::spacing);
    page->setContentSpacing(12);
    const QList<FAQ>& entries = faqs();
    for (int i = 0; i < entries.size(); ++i) {
        // Created without a parent; adding it to the content layout reparents it to the content
        // widget, which then owns it.
        auto* card = new FAQCard(entries[i].question, entries[i].answer);
        // Numbering starts at 1: entry 0 becomes faqCard1.
        card->setObjectName(QStringLiteral("faqCard%1").arg(i + 1));
        Accessibility::setRole(card, QAccessible::ListItem);
        page->contentLayout()->addWidget(card);
        m_cards.append(card);
    }
    // The trailing stretch keeps the cards packed at the top when they are shorter than the page,
    // so expanding one does not spread the others apart.
    page->contentLayout()->addStretch();
    scaffold->setBody(page);
}
