#include "assistant/HistoryDrawer.h"

#include "platform/ui/Button.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <variant>

HistoryDrawer::HistoryDrawer(QWidget* anyWidgetInWindow)
    : SideDrawer(Edge::End, anyWidgetInWindow)
    , m_column(new QVBoxLayout(panel())) {
    setObjectName(QStringLiteral("historyDrawer"));
    setAccessibleName(QStringLiteral("Chat history"));
    Theme::setSurface(panel(), Theme::Surface::White);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(buildHeader());

    auto* clearAll =
        new Button(QStringLiteral("Clear All"), Button::Kind::Danger, QStringLiteral("clearAllButton"), panel());
    clearAll->setIconName(QStringLiteral("clear_all"));
    connect(clearAll, &QAbstractButton::clicked, this, &HistoryDrawer::clearAllRequested);
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, Tokens::spacing);
    footer->addWidget(clearAll);
    m_column->addLayout(footer);
}

void HistoryDrawer::setChats(const QList<ChatRecord>& chats) {
    if (m_body)
        removeWidgetSoon(m_body);
    if (chats.isEmpty()) {
        auto* none = new Label(QStringLiteral("No history"), Label::Role::Secondary, panel());
        none->setObjectName(QStringLiteral("noHistoryLabel"));
        none->setAlignment(Qt::AlignCenter);
        m_body = none;
    } else {
        m_body = buildList(chats);
    }
    m_column->insertWidget(1, m_body, 1);
}

QWidget* HistoryDrawer::buildHeader() {
    auto* header = new QWidget(panel());
    header->setObjectName(QStringLiteral("drawerHeader"));
    Theme::setSurface(header, Theme::Surface::Primary);
    header->setFixedHeight(120);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, Tokens::spacing);
    auto* brand = new Label(QStringLiteral("Tavrin"), Label::Role::Headline, header);
    brand->setOnColor(true);
    column->addWidget(brand, 0, Qt::AlignLeft | Qt::AlignBottom);
    return header;
}

QWidget* HistoryDrawer::buildList(const QList<ChatRecord>& chats) {
    auto* scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from chat to chat
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    Theme::setSurface(list, Theme::Surface::White);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    // Each date's heading, then its chats: one row each, made as the list is scrolled to it.
    QList<std::variant<QString, ChatRecord>> entries;
    for (const auto& [date, records] : groupChatsByDate(chats)) {
        entries.append(date);
        for (const ChatRecord& record : records)
            entries.append(record);
    }
    scroll->setWidget(list);
    auto* rows = new LazyRows(scroll, column);
    rows->show(int(entries.size()), [this, entries](int index) {
        if (const auto* date = std::get_if<QString>(&entries.at(index)))
            return buildHeading(*date);
        return buildRow(std::get<ChatRecord>(entries.at(index)));
    });
    return scroll;
}

QWidget* HistoryDrawer::buildHeading(const QString& date) {
    auto* heading = new Label(date, Label::Role::Heading);
    heading->setObjectName(QStringLiteral("historyDateHeading"));
    heading->setContentsMargins(8, 12, 8, 4);
    return heading;
}

QWidget* HistoryDrawer::buildRow(const ChatRecord& record) {
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("historyRow"));
    row->setAccessibleName(record.displayTitle());
    row->setProperty("kind", QStringLiteral("drawerItem"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(56);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 4, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new Label(record.displayTitle(), Label::Role::Body, row);
    title->setElided(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* time = new Label(chatTimeText(record.timestamp), Label::Role::Caption, row);
    time->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(time);
    line->addLayout(texts, 1);
    auto* remove = new IconButton(QStringLiteral("delete"), QStringLiteral("Delete chat"),
                                  QStringLiteral("deleteChatButton"), row, Tokens::textSecondary);
    line->addWidget(remove);
    connect(row, &QAbstractButton::clicked, this, [this, record] { Q_EMIT chatChosen(record); });
    connect(remove, &QAbstractButton::clicked, this, [this, id = record.id] { Q_EMIT deleteRequested(id); });
    return row;
}
