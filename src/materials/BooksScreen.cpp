/*
 * Drives the course-catalogue screen through a stack of four pages: spinner, network error, empty
 * state and the pull-to-refresh grid of course-type cards. loadCoursesData sets the loading flag
 * and fetches the catalogue address read from settings. The HTTP reply is checked and its body
 * parsed off the UI thread, and showCatalogue then stores the result or sets the error flag.
 * redraw picks the page from those flags and rebuilds the cards. A resize filter on the grid
 * switches the cell shape with the width.
 */
#include "BooksScreen.h"

#include "CourseListScreen.h"
#include "materials/MaterialsLog.h"
#include "platform/HttpClient.h"
#include "platform/OffThread.h"
#include "platform/Settings.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Tokens.h"

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

BooksScreen::BooksScreen(QWidget* parent)
    : Screen(parent)
    , m_stack(new QStackedWidget(this))
    , m_spinner(new CenteredSpinner(m_stack))
    , m_errorView(new NetworkErrorView(m_stack))
    , m_empty(new EmptyState(QStringLiteral("No courses to show yet"), m_stack))
    , m_page(new ScrollPage)
    , m_pull(new PullToRefresh(m_page, m_stack))
    , m_grid(new ResponsiveGrid(m_page->content())) {
    setObjectName(QStringLiteral("booksScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("DARNU Courses"));
    scaffold->setBody(m_stack);

    m_spinner->setObjectName(QStringLiteral("loadingView"));
    m_errorView->setObjectName(QStringLiteral("networkErrorView"));
    m_empty->setObjectName(QStringLiteral("emptyView"));
    m_page->setObjectName(QStringLiteral("courseTypesPage"));
    m_grid->setObjectName(QStringLiteral("courseTypesGrid"));
    Accessibility::setRole(m_grid, QAccessible::List);
    // 16 px between cells; 8 px at the sides and 12 above and below (4 of them outside the grid).
    m_grid->setSpacing(16);
    m_grid->setMargins(8);
    m_grid->setColumnsFunction(catalogueColumns);
    m_grid->setAspectRatio(m_aspect);
    // Lets eventFilter see the grid's resizes so the cell shape can follow its width.
    m_grid->installEventFilter(this);
    m_page->contentLayout()->setContentsMargins(0, 4, 0, 4);
    m_page->contentLayout()->addWidget(m_grid);
    m_page->contentLayout()->addStretch();
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_pull);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { loadCoursesData(); });
    connect(m_errorView, &NetworkErrorView::retryRequested, this, [this] { loadCoursesData(); });

    // The spinner shows first, since m_loading starts true, and the fetch begins as soon as the
    // screen is built.
    loadCoursesData();
}

bool BooksScreen::eventFilter(QObject* watched, QEvent* event) {
    // The cell shape follows the width the grid has.
    if (watched == m_grid && event->type() == QEvent::Resize) {
        const qreal aspect = catalogueCellAspect(m_grid->width());
        // Set only when the shape changes. A grid growing from 700 to 800 px keeps 4/3 and is left
        // alone; at 500 px it becomes 1.
        if (!qFuzzyCompare(aspect, m_aspect)) {
            m_aspect = aspect;
            m_grid->setAspectRatio(aspect);
        }
    }
    return Screen::eventFilter(watched, event);
}

void BooksScreen::loadCoursesData() {
    m_loading = true;
    // Clears a past failure, so a retry from the error view shows the spinner rather than the old
    // error.
    m_error = false;
    redraw();
    const QUrl url(Settings::value(QStringLiteral("codehost.course_catalogue")));
    // The reply runs with this screen as its context. errorText is tested before the status, so a
    // 200 whose body was refused still counts as a failure.
    HttpClient::shared().get(url, this, [this](const HttpResponse& response) {
        // A body refused midway (too large, cut short) comes with its status: the text says why.
        if (!response.errorText.isEmpty()) {
            showCatalogue(std::nullopt,
                          QStringLiteral("Error loading courses data from GitHub: ") + response.errorText);
        } else if (response.status != 200) {
            showCatalogue(std::nullopt, QStringLiteral("Error fetching courses data from GitHub: ") +
                                            QString::number(response.status));
        } else {
            readCatalogue(response.body);
        }
    });
}

void BooksScreen::readCatalogue(const QByteArray& json) {
    struct Read {
        std::optional<CourseCatalogue> catalogue;
        QString error;
    };
    runOffThread(
        this,
        [json] {
            Read read;
            read.catalogue = parseCourseCatalogue(json, &read.error);
            return read;
        },
        [this](Read read) {
            showCatalogue(std::move(read.catalogue),
                          QStringLiteral("Error loading courses data from GitHub: ") + read.error);
        });
}

void BooksScreen::showCatalogue(std::optional<CourseCatalogue> catalogue, const QString& failure) {
    m_loading = false;
    if (catalogue) {
        m_catalogue = std::move(*catalogue);
    } else {
        qCWarning(lcMaterials).noquote() << failure;
        m_error = true;
    }
    // Ends the pull gesture whether the load worked or not.
    m_pull->finish();
    redraw();
}

void BooksScreen::redraw() {
    // Order matters: loading hides an error or an old grid, and an error hides the previous
    // catalogue.
    if (m_loading) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    if (m_error) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (m_catalogue.showsEmptyPicture()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Each redraw rebuilds every card from the catalogue's types, so a refresh leaves no card for
    // a type that was removed.
    m_grid->clear();
    for (const QString& type : m_catalogue.types()) {
        auto* card = new Card;
        card->setObjectName(QStringLiteral("courseTypeCard"));
        Accessibility::setRole(card, QAccessible::ListItem);
        card->setAccessibleName(type);
        auto* content = new QVBoxLayout(card);
        content->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
        content->setSpacing(8);
        content->addStretch();
        content->addWidget(new IconLabel(QStringLiteral("school"), 40, Tokens::primary, card), 0, Qt::AlignHCenter);
        auto* name = new Label(type, Label::Role::BodyStrong, card);
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        content->addWidget(name);
        content->addStretch();
        // `type` is copied into the handler, so each card opens its own course type after the loop
        // has moved on.
        connect(card, &Card::clicked, this, [this, type] { openCourseList(type); });
        m_grid->addWidget(card);
    }
    m_stack->setCurrentWidget(m_pull);
}

void BooksScreen::openCourseList(const QString& type) {
    Navigator::of(this)->pushNew<CourseListScreen>(type, m_catalogue.coursesOf(type));
}
