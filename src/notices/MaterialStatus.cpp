/*
 * Shows the study-material status page as a grid of coloured tiles on a three-page stack: a
 * spinner, an error view with Retry, and the pull-to-refresh grid. fetchData shows the spinner,
 * fetches and parses the page off the UI thread, then stores either the entries or an error text.
 * redraw chooses the stack page from m_loading and m_error. For the grid it clears the tiles and
 * lets addTiles fill them a batch at a time, each later batch started by the zero-interval
 * single-shot timer. An event filter on the grid keeps the tile shape in step with the grid's
 * width.
 */
#include "MaterialStatus.h"

#include "NoticePage.h"
#include "notices/NoticesLog.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Tokens.h"

#include <QEvent>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

MaterialStatus::MaterialStatus(QWidget* parent)
    : Screen(parent)
    , m_stack(new QStackedWidget(this))
    , m_errorLabel(new Label(QString(), Label::Role::Body))
    , m_page(new ScrollPage)
    , m_grid(new ResponsiveGrid)
    , m_pull(nullptr) {
    setObjectName(QStringLiteral("materialStatusScreen"));
    // A timer, not a queued call: a call queued while posted events are handled runs in the
    // same pass, so every batch would follow at once without a paint in between.
    m_moreTiles.setSingleShot(true);
    m_moreTiles.setInterval(0);
    // Each timeout adds one batch, and addTiles restarts the timer only while entries remain.
    connect(&m_moreTiles, &QTimer::timeout, this, &MaterialStatus::addTiles);
    auto* scaffold = new Scaffold(this, QStringLiteral("Material Status"));
    scaffold->setBody(m_stack);
    // buildContent must run before fetchData, since the fetch callback calls m_pull->finish() and
    // m_pull is only set there.
    buildContent();

    redraw();
    fetchData();
}

void MaterialStatus::buildContent() {
    // The order of these addWidget calls fixes the indices redraw uses: the spinner is 0, the
    // error view 1, the pull-to-refresh page 2.
    m_stack->addWidget(new CenteredSpinner(m_stack));

    auto* errorView = new QWidget(m_stack);
    auto* errorColumn = new QVBoxLayout(errorView);
    errorColumn->setContentsMargins(16, 16, 16, 16);
    errorColumn->setSpacing(16);
    errorColumn->addStretch();
    m_errorLabel->setObjectName(QStringLiteral("materialStatusError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorColumn->addWidget(m_errorLabel);
    auto* retry = new Button(QStringLiteral("Retry"), Button::Kind::Filled, QStringLiteral("retryButton"), errorView);
    // Retry runs the same fetch as the first load and pull-to-refresh, so all three share one path
    // through the loading state.
    connect(retry, &QAbstractButton::clicked, this, &MaterialStatus::fetchData);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_stack->addWidget(errorView);

    m_page->setObjectName(QStringLiteral("materialStatusPage"));
    m_page->setContentMargins(0);
    m_grid->setObjectName(QStringLiteral("materialGrid"));
    Accessibility::setRole(m_grid, QAccessible::List);
    m_grid->setColumnsFunction(&MaterialStatus::columnsForWidth);
    m_grid->setSpacing(16);
    m_grid->setMargins(16);
    // The ratio starts at the narrow value (1.5 at width 0) until the first resize reaches the
    // event filter.
    m_grid->setAspectRatio(tileRatioForWidth(0));
    // Without this filter the grid's resizes never reach eventFilter and the tile ratio would stay
    // at its first value.
    m_grid->installEventFilter(this);
    m_page->contentLayout()->addWidget(m_grid);
    m_page->contentLayout()->addStretch();
    // The stack holds the pull-to-refresh wrapper around m_page, not m_page itself.
    m_pull = new PullToRefresh(m_page, m_stack);
    m_pull->setObjectName(QStringLiteral("materialPullToRefresh"));
    connect(m_pull, &PullToRefresh::refreshRequested, this, &MaterialStatus::fetchData);
    m_stack->addWidget(m_pull);
}

int MaterialStatus::columnsForWidth(int width) {
    // Strictly greater: 600 px gives 2 columns, 601 px gives 4.
    return width > 600 ? 4 : 2;
}

qreal MaterialStatus::tileRatioForWidth(int width) {
    return width > 600 ? 1.2 : 1.5;
}

QColor MaterialStatus::getColorForMonth(int index) {
    // Colours cycle every five positions; for example, index 7 gives 7 % 5 = 2, green.
    switch (index % 5) {
    case 0:
        return Tokens::red100;
    case 1:
        return Tokens::indigo100;
    case 2:
        return Tokens::green100;
    case 3:
        return Tokens::orange100;
    default:
        return Tokens::purple100;
    }
}

void MaterialStatus::fetchData() {
    // The old error is cleared first, so redraw shows the spinner rather than the last failure.
    m_loading = true;
    m_error.clear();
    redraw();
    const QUrl url = universityPage(QStringLiteral("/darnu/aboutdarnu/division/mpdd/materials"));
    fetchNoticePage(url, BodyRule::ByCharset, this, parseMaterialStatusEntries,
                    [this](const NoticePage& page, const QList<LinkEntry>& entries) {
                        m_loading = false;
                        if (page.isLoaded()) {
                            m_entries = entries;
                        } else {
                            // A bad status logs a fixed text and any other failure its own error.
                            // The user sees one generic message either way, and the earlier
                            // m_entries are kept but not shown.
                            const QString description = page.outcome == NoticePage::Outcome::BadStatus
                                                            ? QStringLiteral("Exception: Failed to load data")
                                                            : page.error;
                            qCWarning(lcNotices).noquote() << QStringLiteral("Error: ") + description;
                            m_error = QStringLiteral("An error occurred. Please try again later.");
                        }
                        // This runs on every outcome, so a pull that started this fetch is ended
                        // whether it loaded or failed.
                        m_pull->finish();
                        redraw();
                    });
}

QWidget* MaterialStatus::buildGridItem(int index) {
    // at() needs a valid index; addTiles only passes positions below m_entries.size().
    const LinkEntry& entry = m_entries.at(index);
    auto* tile = new Card;
    tile->setObjectName(QStringLiteral("materialTile"));
    Accessibility::setRole(tile, QAccessible::ListItem);
    tile->setAccessibleName(entry.title);
    tile->setColor(getColorForMonth(index));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addStretch();
    column->addWidget(new IconLabel(QStringLiteral("calendar_month"), 32, Tokens::textPrimary, tile), 0,
                      Qt::AlignHCenter);
    auto* title = new Label(entry.title, Label::Role::BodyStrong, tile);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addStretch();
    // The address is captured by value, so a click does not read m_entries after a later load has
    // replaced it.
    connect(tile, &Card::clicked, this, [this, url = entry.url] { openAddressOrReport(this, url); });
    return tile;
}

void MaterialStatus::redraw() {
    // Loading wins over an error, and an error over the grid.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    // Clearing resets the grid count to 0, so addTiles starts again from the first entry.
    m_grid->clear();
    addTiles();
    m_stack->setCurrentIndex(2);
}

// For example, with 10 entries and a batch of 4: the first call adds 0 to 3 and starts the timer,
// the next adds 4 to 7, and the third adds 8 and 9, sets end to 10 and stops.
void MaterialStatus::addTiles() {
    // A batch per turn of the event loop, so a long page never holds the window for long. Each
    // batch continues from the tiles there are, so a redraw meanwhile simply starts over.
    const int end = std::min(m_grid->count() + tileBatch, int(m_entries.size()));
    QList<QWidget*> tiles;
    for (int i = m_grid->count(); i < end; ++i)
        tiles.append(buildGridItem(i));
    m_grid->addWidgets(tiles);
    if (end < m_entries.size())
        m_moreTiles.start();
}

bool MaterialStatus::eventFilter(QObject* watched, QEvent* event) {
    // The width is the grid's new width: above 600 px tiles use 1.2, otherwise 1.5.
    if (watched == m_grid && event->type() == QEvent::Resize)
        m_grid->setAspectRatio(tileRatioForWidth(static_cast<QResizeEvent*>(event)->size().width()));
    return Screen::eventFilter(watched, event);
}
