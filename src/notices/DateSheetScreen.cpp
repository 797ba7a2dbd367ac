/*
 * Reads the examination division's date-sheet page, turns its link entries into DateSheet values,
 * and lists them, each opening in the PDF viewer. All shown state lives in one Load value that
 * finish replaces whole and then redraws. The Pending state shows the spinner. Failed shows the
 * Retry view when no answer came, or else the error as a message. Finished shows either a "no
 * datesheets" note or the list. fetchDatesheets first finishes with a default Load, discarding the
 * previous result before the request starts.
 */
#include "DateSheetScreen.h"

#include "DateSheetListItem.h"
#include "NoticePage.h"
#include "documents/PDFScreen.h"
#include "notices/NoticesLog.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Tokens.h"

#include <QStackedWidget>

DateSheetScreen::DateSheetScreen(QWidget* parent)
    : Screen(parent)
    , m_stack(new QStackedWidget(this))
    , m_message(new Label(QString(), Label::Role::Body))
    , m_list(new ScrollPage)
    , m_errorView(new NetworkErrorView) {
    setObjectName(QStringLiteral("dateSheetScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Date Sheets"));
    scaffold->setBody(m_stack);

    // Page order: spinner 0, message 1, list 2, as redraw selects them by index; the error view is
    // chosen by its widget.
    m_stack->addWidget(new CenteredSpinner(m_stack));
    m_message->setObjectName(QStringLiteral("dateSheetMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(16, 16, 16, 16);
    m_stack->addWidget(m_message);
    m_list->setObjectName(QStringLiteral("dateSheetList"));
    m_rows = new LazyRows(m_list, m_list->contentLayout());
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_errorView);
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &DateSheetScreen::fetchDatesheets);

    redraw();
    fetchDatesheets();
}

void DateSheetScreen::fetchDatesheets() {
    // Resets the shown state before the request, so a Retry does not keep showing the last
    // outcome.
    finish({});
    const QUrl url = universityPage(QStringLiteral("/darnu/aboutdarnu/division/sed/datesheet"));
    fetchNoticePage(url, BodyRule::ByCharset, this, parseDateSheetEntries,
                    [this](const NoticePage& page, const QList<LinkEntry>& entries) {
                        Load load;
                        if (page.isLoaded()) {
                            load.state = Load::State::Finished;
                            // Each entry keeps its title and address unchanged as a DateSheet, in
                            // the parser's order.
                            for (const LinkEntry& entry : entries)
                                load.dateSheets.append({entry.title, entry.url});
                        } else {
                            load.state = Load::State::Failed;
                            // Unreachable decides between the Retry view and the message in
                            // redraw.
                            load.unreachable = page.isUnreachable();
                            // A bad status shows a fixed text, "Error: Exception: Failed to load
                            // datesheets"; other failures show the page's own error.
                            load.error = page.outcome == NoticePage::Outcome::BadStatus
                                             ? QStringLiteral("Exception: Failed to load datesheets")
                                             : page.error;
                            qCWarning(lcNotices).noquote()
                                << QStringLiteral("Error fetching datesheets: ") + load.error;
                        }
                        finish(std::move(load));
                    });
}

void DateSheetScreen::finish(Load load) {
    m_load = std::move(load);
    redraw();
}

void DateSheetScreen::redraw() {
    switch (m_load.state) {
    case Load::State::Pending:
        m_stack->setCurrentIndex(0);
        return;
    case Load::State::Failed:
        // "Error: Connection refused" tells a student nothing they can act on; no page at all offers Retry.
        if (m_load.unreachable) {
            m_stack->setCurrentWidget(m_errorView);
            return;
        }
        m_message->setText(QStringLiteral("Error: ") + m_load.error);
        m_stack->setCurrentIndex(1);
        return;
    case Load::State::Finished:
        break;
    }
    if (m_load.dateSheets.isEmpty()) {
        m_message->setText(QStringLiteral("No datesheets available"));
        m_stack->setCurrentIndex(1);
        return;
    }
    // A copy of each sheet goes into its click handler, so the handler does not point into m_load
    // after a later finish replaces it.
    m_rows->show(int(m_load.dateSheets.size()), [this](int index) {
        const DateSheet& dateSheet = m_load.dateSheets.at(index);
        auto* item = new DateSheetListItem(dateSheet);
        connect(item, &Card::clicked, this, [this, dateSheet] { openDateSheet(dateSheet); });
        return item;
    });
    m_stack->setCurrentIndex(2);
}

void DateSheetScreen::openDateSheet(const DateSheet& dateSheet) {
    // The viewer's title comes from the address, not the list title: ".../sheets/final.pdf" opens
    // titled "final.pdf".
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<PDFScreen>(dateSheet.url, dateSheetDocumentTitle(dateSheet.url));
}
