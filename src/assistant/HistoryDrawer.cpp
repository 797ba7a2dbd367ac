/*
 * Builds the history drawer's panel and its list of saved chats. The constructor stacks the brand
 * header, then the Clear All footer; setChats later puts the body between them at index 1. That
 * body is either a "No history" label or a scroll list. buildList flattens the chats, grouped by
 * date, into one sequence of headings and records, and LazyRows asks for a widget for an index as
 * the list is scrolled to it. Each row is a button that paints its title and time itself. A row's
 * click emits chatChosen, and its delete button emits deleteRequested with the chat's id; Clear
 * All only emits clearAllRequested.
 */
#include "assistant/HistoryDrawer.h"

#include "platform/ui/Button.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>
#include <variant>

namespace {

// One saved chat: its title over the time of its last save, and a delete button. The row
// paints its two lines itself: the drawer makes a batch of rows every time it opens, and a
// label is styled and measured on its own.
class HistoryRow final : public QPushButton {
public:
    explicit HistoryRow(const ChatRecord& record)
        : m_title(record.displayTitle())
        , m_time(chatTimeText(record.timestamp))
        , m_texts(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)) {
        setObjectName(QStringLiteral("historyRow"));
        setAccessibleName(m_title);
        setAccessibleDescription(m_time);
        setProperty("kind", QStringLiteral("drawerItem"));
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(true); // Return opens the chat too, as on the drawer's other items
        setMinimumHeight(56);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 6, 4, 6);
        line->addItem(m_texts);
        m_delete = new IconButton(QStringLiteral("delete"), QStringLiteral("Delete chat"),
                                  QStringLiteral("deleteChatButton"), this, Tokens::textSecondary);
        line->addWidget(m_delete);
    }

    QAbstractButton* deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so the button's hover and focus background lies under the
        // text.
        QPushButton::paintEvent(event);
        // The title and the time each take half of the text area, centred in it.
        const QRect area = m_texts->geometry();
        // Example: a 45-pixel area gives a 22-pixel title line; the time line starts right under
        // it and takes the remaining 23.
        const QRect titleLine(area.left(), area.top(), area.width(), area.height() / 2);
        const QRect timeLine(area.left(), titleLine.bottom() + 1, area.width(), area.height() - titleLine.height());
        QPainter painter(this);
        painter.setFont(titleFont());
        painter.setPen(Tokens::textPrimary);
        // Drawn with AlignLeft, so a cut title keeps its start and ends in the ellipsis.
        painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
        painter.setFont(timeFont());
        painter.setPen(Tokens::textSecondary);
        painter.drawText(timeLine, Qt::AlignLeft | Qt::AlignVCenter, m_time);
    }

    bool event(QEvent* event) override {
        // A title cut to the row's width is shown whole as its tooltip.
        if (event->type() == QEvent::ToolTip) {
            // Returning true swallows the tooltip event, so the button shows no tooltip of its
            // own. A title shown whole hides any tooltip still open.
            if (shownTitle() != m_title)
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_title, this);
            else
                QToolTip::hideText();
            return true;
        }
        return QPushButton::event(event);
    }

private:
    static QFont titleFont() { return Theme::font(14); }
    static QFont timeFont() { return Theme::font(12); }

    // The title cut to the text area's width, worked out again only when that width changes: a row is
    // painted again on every hover and focus change.
    QString shownTitle() const {
        const int width = m_texts->geometry().width();
        // The cache is keyed only on width; the title and font never change after construction.
        if (width != m_shownTitleWidth) {
            m_shownTitleWidth = width;
            m_shownTitle = QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideRight, width);
        }
        return m_shownTitle;
    }

    QString m_title;
    mutable QString m_shownTitle;
    // -1 is never a real width, so the first paint always computes the cut title.
    mutable int m_shownTitleWidth = -1;
    QString m_time;
    // The raw pointer stays valid for as long as the row's layout, which owns the spacer.
    QSpacerItem* m_texts; // owned by the layout
    IconButton* m_delete = nullptr;
};

} // namespace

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
    m_clearAll = clearAll;
    clearAll->setIconName(QStringLiteral("clear_all"));
    // The drawer clears nothing itself; whoever listens does the clearing.
    connect(clearAll, &QAbstractButton::clicked, this, &HistoryDrawer::clearAllRequested);
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, Tokens::spacing);
    footer->addWidget(clearAll);
    m_column->addLayout(footer);
}

QWidget* HistoryDrawer::firstFocus(const QList<QWidget*>& stops) const {
    // Returns the first stop that is not Clear All. Only when Clear All is the sole stop, or there
    // are none, does SideDrawer pick.
    for (QWidget* stop : stops)
        if (stop != m_clearAll)
            return stop;
    return SideDrawer::firstFocus(stops);
}

void HistoryDrawer::setChats(const QList<ChatRecord>& chats) {
    // The previous body, a label or a list, is handed to removeWidgetSoon before the new one goes
    // in.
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
    // Stretch 1 lets the body take all the height left between the header and the footer.
    m_column->insertWidget(1, m_body, 1);
}

QWidget* HistoryDrawer::buildHeader() {
    auto* header = new QWidget(panel());
    header->setObjectName(QStringLiteral("drawerHeader"));
    Theme::setSurface(header, Theme::Surface::Primary);
    // A fixed 120-pixel header; the brand name sits at its bottom left, in text for the coloured
    // surface.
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
    // The list keeps the viewport's width and never scrolls sideways, so a long title is cut in
    // its row instead.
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
    // The order groupChatsByDate gives is kept: each date string, then that date's records.
    for (const auto& [date, records] : groupChatsByDate(chats)) {
        entries.append(date);
        for (const ChatRecord& record : records)
            entries.append(record);
    }
    scroll->setWidget(list);
    auto* rows = new LazyRows(scroll, column);
    // The lambda holds its own copy of entries, so rows can still be built after the caller's list
    // is gone.
    rows->show(int(entries.size()), [this, entries](int index) {
        // A QString entry becomes a heading; any other entry is a ChatRecord and becomes a row.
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
    auto* row = new HistoryRow(record);
    // The whole record is captured, so chatChosen carries it; deleting needs only the id.
    connect(row, &QAbstractButton::clicked, this, [this, record] { Q_EMIT chatChosen(record); });
    connect(row->deleteButton(), &QAbstractButton::clicked, this,
            [this, id = record.id] { Q_EMIT deleteRequested(id); });
    return row;
}
