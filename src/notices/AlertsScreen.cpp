/*
 * Shows the alerts parsed from the home page whose address comes from the "university.website"
 * setting, one card each with a logo and a title. Two members drive redraw: m_failed shows the
 * Retry view, an empty m_entries keeps the spinner, and otherwise cards are built lazily. A tap
 * sends a PDF address to the download service under its last path segment and hands any other
 * address to the desktop. A long press opens an options dialog. Its Copy and Share buttons put the
 * title and address on the clipboard or the share sheet, then close the dialog.
 */
#include "AlertsScreen.h"

#include "NoticePage.h"
#include "documents/DownloadService.h"
#include "notices/NoticesLog.h"
#include "platform/Address.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>

namespace {
// Prefetch and every card's pixmap use this one path and size, so they ask for the same picture.
const QString alertLogo = QStringLiteral(":/assets/darnu.png");
constexpr QSize alertLogoSize{48, 48};
} // namespace

// The base address is read once here; a later change to the setting reaches only screens built
// after it.
AlertsScreen::AlertsScreen(QWidget* parent)
    : Screen(parent)
    , m_baseAddress(Settings::value(QStringLiteral("university.website")))
    , m_downloads(new DownloadService(this))
    , m_stack(new QStackedWidget(this))
    , m_list(new ScrollPage(this))
    , m_errorView(new NetworkErrorView(this)) {
    setObjectName(QStringLiteral("alertsScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("DARNU Alerts"));
    scaffold->setBody(m_stack);
    // Spinner at index 0 and list at index 1, as redraw selects them; the error view is chosen by
    // its widget.
    m_stack->addWidget(new CenteredSpinner(m_stack));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_errorView);
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &AlertsScreen::fetchAlerts);
    m_list->setObjectName(QStringLiteral("alertsList"));
    m_rows = new LazyRows(m_list, m_list->contentLayout());
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);

    // The download service is initialized before any card exists to start a download.
    m_downloads->initialize();
    redraw();
    // Every card shows the logo: ready by the time the page is.
    Picture::prefetch(alertLogo, alertLogoSize);
    fetchAlerts();
}

void AlertsScreen::fetchAlerts() {
    // With m_failed cleared and no entries yet, redraw falls back to the spinner during a Retry.
    m_failed = false;
    redraw();
    const QString base = m_baseAddress;
    // parseAlerts receives a copy of the base address alongside the document.
    fetchNoticePage(
        QUrl(m_baseAddress), BodyRule::Lenient, this,
        [base](const HtmlDocument& document) { return parseAlerts(document, base); },
        [this](const NoticePage& page, const QList<LinkEntry>& entries) {
            // A spinner that never ends would pass a failure off as work in progress: a page that did not
            // come (no answer, or another status) offers to try again.
            if (!page.isLoaded()) {
                // A bad status logs its number, for example "status 404"; any other failure logs
                // the page's error text.
                qCWarning(lcNotices).noquote()
                    << QStringLiteral("Error fetching alerts: ") + (page.outcome == NoticePage::Outcome::BadStatus
                                                                        ? QStringLiteral("status %1").arg(page.status)
                                                                        : page.error);
                m_failed = true;
                redraw();
                return;
            }
            // The entries are replaced whole by each successful read.
            m_entries = entries;
            redraw();
        });
}

void AlertsScreen::redraw() {
    if (m_failed) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    // The spinner stays for as long as there is nothing to show.
    if (m_entries.isEmpty()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // Each card is built from m_entries by index when LazyRows asks for it.
    m_rows->show(int(m_entries.size()), [this](int index) { return makeAlertCard(m_entries.at(index)); });
    m_stack->setCurrentIndex(1);
}

QWidget* AlertsScreen::makeAlertCard(const LinkEntry& entry) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("alertCard"));
    card->setAccessibleName(entry.title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
    row->setSpacing(Card::padding);
    auto* logo = new QLabel(card);
    logo->setPixmap(Picture::scaled(alertLogo, alertLogoSize));
    logo->setFixedSize(alertLogoSize);
    row->addWidget(logo, 0, Qt::AlignTop);
    auto* title = new Label(entry.title, Label::Role::BodyStrong, card);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    // A tap needs only the address; the long press captures the whole entry for the title as well.
    connect(card, &Card::clicked, this, [this, url = entry.url] { handleAlertTap(url); });
    connect(card, &Card::longPressed, this, [this, entry] { showOptionsDialog(entry.title, entry.url); });
    return card;
}

void AlertsScreen::handleAlertTap(const QString& url) {
    if (isPdfAddress(url))
        handleDownload(url);
    else
        navigateToWebView(url);
}

void AlertsScreen::handleDownload(const QString& url) {
    // The file name is the text after the last '/', so ".../notices/exam.pdf" gives "exam.pdf",
    // while an address ending in '/' gives an empty name.
    const QString fileName = url.section(QLatin1Char('/'), -1);
    m_downloads->downloadFile(url, fileName);
    MessageBar::show(this, QStringLiteral("Downloading ") + fileName);
}

void AlertsScreen::navigateToWebView(const QString& url) {
    openAddressOrReport(this, url);
}

void AlertsScreen::showOptionsDialog(const QString& title, const QString& url) {
    auto* dialog = new Dialog(this, QStringLiteral("Options"));
    dialog->setObjectName(QStringLiteral("alertOptionsDialog"));
    // The guard becomes null once the dialog is destroyed, so a late click does not close a dialog
    // that no longer exists.
    QPointer<Dialog> guard(dialog);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    Button* copy = buildOptionButton(QStringLiteral("content_copy"), QStringLiteral("Copy"), [this, title, url] {
        // Copied text is the title, a newline, then the address.
        Platform::clipboard().setText(title + QLatin1Char('\n') + url);
        MessageBar::show(this, QStringLiteral("Copied to clipboard"));
    });
    Button* share = buildOptionButton(QStringLiteral("share"), QStringLiteral("Share"), [title, url] {
        // Shared text adds a blank line and the store page read from settings at the moment of
        // sharing.
        Platform::share().shareText(title + QLatin1Char('\n') + url + QStringLiteral("\n\nShared via Tavrin App: ") +
                                    Settings::value(QStringLiteral("product.store_page")));
    });
    copy->setObjectName(QStringLiteral("copyButton"));
    share->setObjectName(QStringLiteral("shareButton"));
    // Both buttons move into the row widget that becomes the dialog's content.
    for (Button* button : {copy, share}) {
        button->setParent(buttons);
        row->addWidget(button, 1);
        // Each closes the dialog after its action.
        connect(button, &QAbstractButton::clicked, dialog, [guard] {
            if (guard)
                guard->close();
        });
    }
    dialog->setContent(buttons);
    // The dialog is parented to this screen.
    dialog->open();
}

Button* AlertsScreen::buildOptionButton(const QString& icon, const QString& label, std::function<void()> action) {
    auto* button = new Button(label, Button::Kind::Tonal, label.toLower() + QStringLiteral("Button"));
    button->setIconName(icon);
    // The action is moved into the slot, and the connection lives only as long as this screen.
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}
