/*
 * Shows the assignments page as a grid of cards. The constructor builds a stack: a spinner at
 * index 0, the scroll page with the grid at index 1 and the network-error view last, then starts
 * fetchAssignments. fetchAssignments sets the loading flag and issues a GET. readPageOffThread
 * then decodes the answer with readAssignmentsPage and parses it with parseAssignmentList; its
 * callback sets m_loading, m_failed and m_entries. redraw picks the stack page from those flags
 * alone. A card click resolves its href against the page address and opens it with
 * openAddressOrReport.
 */
#include "AssignmentsScreen.h"

#include "AssignmentList.h"
#include "assignments/AssignmentsLog.h"
#include "platform/HttpClient.h"
#include "platform/OffThread.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Theme.h"

#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kIconHeight = 64;

// The application's icon, 64 px high where the cell has room and smaller where
// a narrow window leaves the cell less, so it never runs into the title.
class CardIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardIcon)
public:
    explicit CardIcon(QWidget* parent)
        : QWidget(parent)
        , m_picture(QStringLiteral(":/assets/app_icon.png")) {
        // Maximum vertically with a zero minimum: the icon never grows past its 64 px hint, and
        // the layout may squeeze it down to nothing.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        setMinimumHeight(0);
    }

    QSize sizeHint() const override { return {kIconHeight, kIconHeight}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_picture.isNull())
            return;
        // The picture is fitted into a box as high as the widget (capped at 64) and four times as
        // wide, then centred. For a square picture in a 40 px high widget, the box is 160x40 and
        // the drawing is 40x40.
        const int side = qMin(kIconHeight, height());
        const QSize size = m_picture.size().scaled(side * 4, side, Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
};
} // namespace

AssignmentsScreen::AssignmentsScreen(QWidget* parent)
    : Screen(parent)
    , m_pageAddress(assignmentsPageAddress())
    , m_stack(new QStackedWidget)
    , m_page(new ScrollPage)
    , m_grid(new ResponsiveGrid)
    , m_errorView(new NetworkErrorView) {
    setObjectName(QStringLiteral("assignmentsScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Assignments Questions"));
    scaffold->setBody(m_stack);
    // The stack and the page backgrounds below are left unfilled so the grey surface shows between
    // the cards.
    Theme::setSurface(m_stack, Theme::Surface::Grey);

    m_stack->addWidget(new CenteredSpinner(m_stack));
    m_page->setObjectName(QStringLiteral("assignmentsPage"));
    m_page->setContentMargins(0);
    m_page->viewport()->setAutoFillBackground(false);
    m_page->content()->setAutoFillBackground(false);
    m_grid->setObjectName(QStringLiteral("assignmentsGrid"));
    Accessibility::setRole(m_grid, QAccessible::List);
    // Three columns whatever the width, each card 1.5 times as wide as high.
    m_grid->setColumnsFunction([](int) { return 3; });
    m_grid->setAspectRatio(1.5);
    m_grid->setSpacing(16);
    m_grid->setMargins(16);
    m_page->contentLayout()->addWidget(m_grid);
    m_page->contentLayout()->addStretch();
    m_stack->addWidget(m_page);
    m_stack->addWidget(m_errorView);
    // Retry simply runs the whole fetch again.
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &AssignmentsScreen::fetchAssignments);

    redraw();
    fetchAssignments();
}

namespace {

// The assignments page as a worker reads it.
struct AssignmentsPage {
    enum class Outcome { Loaded, BadStatus, Failed };
    Outcome outcome = Outcome::Failed;
    QString error; // why it failed
    HtmlDocument document;
};

AssignmentsPage readAssignmentsPage(const HttpResponse& response) {
    AssignmentsPage page;
    // A transport error wins over a missing answer. Either way the outcome stays Failed and the
    // error view is shown.
    if (!response.errorText.isEmpty() || !response.hasAnswer()) {
        page.error = response.errorText.isEmpty() ? QStringLiteral("No answer") : response.errorText;
        return page;
    }
    // Any status other than 200, redirects included, counts as a bad status. That empties the grid
    // instead of showing the error view.
    if (response.status != 200) {
        page.outcome = AssignmentsPage::Outcome::BadStatus;
        return page;
    }
    const QByteArray contentType = response.header("Content-Type").value_or(QByteArray());
    const std::optional<QString> text = decodeBodyByCharset(response.body, contentType);
    if (!text) {
        page.error = QStringLiteral("The page is not valid text in its declared charset (Content-Type: %1)")
                         .arg(QString::fromLatin1(contentType));
        return page;
    }
    // Only a 200 answer whose body decodes in its declared charset reaches Loaded.
    page.outcome = AssignmentsPage::Outcome::Loaded;
    page.document = HtmlDocument::parse(*text);
    return page;
}

} // namespace

void AssignmentsScreen::fetchAssignments() {
    m_loading = true;
    m_failed = false;
    redraw();
    HttpClient::shared().get(m_pageAddress, this, [this](const HttpResponse& response) {
        // Built with outcome Failed and the too-slow text, so if readPageOffThread hands this page
        // to the callback, the error view with Retry is shown.
        AssignmentsPage givenUp;
        givenUp.error = pageTooSlowError();
        readPageOffThread(
            this, [response] { return readAssignmentsPage(response); }, parseAssignmentList,
            [this](const AssignmentsPage& page, const QList<LinkEntry>& entries) {
                if (page.outcome == AssignmentsPage::Outcome::Failed) {
                    // No page at all: a spinner for ever would pass it off as work in progress.
                    qCWarning(lcAssignments).noquote() << QStringLiteral("Error fetching assignments: ") + page.error;
                    m_loading = false;
                    m_failed = true;
                    redraw();
                    return;
                }
                // A bad status still counts as an answer: the grid is shown empty with a message,
                // and no Retry view appears.
                if (page.outcome == AssignmentsPage::Outcome::BadStatus) {
                    m_loading = false;
                    m_entries.clear();
                    redraw();
                    MessageBar::show(this, QStringLiteral("Failed to load assignments"));
                    return;
                }
                m_entries = entries;
                m_loading = false;
                redraw();
            },
            std::move(givenUp));
    });
}

void AssignmentsScreen::redraw() {
    // Loading takes priority over a failure left from an earlier attempt, because fetchAssignments
    // clears m_failed before redrawing.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_failed) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    // Cards are rebuilt from m_entries on every redraw, so the grid is emptied first.
    m_grid->clear();
    for (const LinkEntry& entry : std::as_const(m_entries)) {
        auto* card = new Card;
        card->setObjectName(QStringLiteral("assignmentCard"));
        Accessibility::setRole(card, QAccessible::ListItem);
        card->setAccessibleName(entry.title);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
        column->setSpacing(16);
        column->addStretch();
        column->addWidget(new CardIcon(card));
        auto* title = new Label(entry.title, Label::Role::BodyStrong, card);
        title->setObjectName(QStringLiteral("assignmentTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        column->addStretch();
        // The entry is captured by value, so the card keeps its own link even after m_entries is
        // replaced by a later fetch.
        connect(card, &Card::clicked, this, [this, entry] { navigateToCourseScreen(entry); });
        m_grid->addWidget(card);
    }
    m_stack->setCurrentIndex(1);
}

void AssignmentsScreen::navigateToCourseScreen(const LinkEntry& entry) {
    // A relative href such as "q1.pdf" is resolved against the assignments page address before it
    // is opened.
    const QUrl address = resolveAssignmentUrl(m_pageAddress, entry.url);
    openAddressOrReport(this, address);
}

#include "AssignmentsScreen.moc"
