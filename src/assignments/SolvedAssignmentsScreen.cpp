/*
 * Shows the solved-assignment catalogue. The constructor puts a spinner in a stacked body and
 * calls loadData, which reads and parses the catalogue file off the GUI thread and hands the
 * result to showCatalogue. showCatalogue stores the result, clears the loading flag, logs a
 * missing or unreadable file and calls redraw. redraw adds either a course grid or an error
 * message to the stack and makes that page current. The floating button opens a notice dialog, and
 * its Continue button opens the upload form in a bottom sheet.
 */
#include "SolvedAssignmentsScreen.h"

#include "AddAssignmentForm.h"
#include "CourseGrid.h"
#include "assignments/AssignmentsLog.h"
#include "platform/OffThread.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

SolvedAssignmentsScreen::SolvedAssignmentsScreen(QWidget* parent)
    : Screen(parent)
    , m_stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("solvedAssignmentsScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Solved Assignments"));
    scaffold->setBody(m_stack);
    // The spinner is page 0 of the stack. It stays current until redraw adds another page and
    // selects it.
    m_stack->addWidget(new CenteredSpinner(m_stack));

    auto* add = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("Add Assignments"),
                                         QStringLiteral("addAssignmentsButton"), this);
    add->setLabel(QStringLiteral("Add Assignments"));
    // The button only opens the notice. The upload form appears after Continue is pressed.
    connect(add, &QAbstractButton::clicked, this, &SolvedAssignmentsScreen::showCustomAlertDialog);

    // Loading starts at construction, so isLoading stays true until the worker's result arrives.
    loadData();
}

void SolvedAssignmentsScreen::loadData() {
    // The path is resolved before the call and copied into the worker lambda, which reads and
    // parses the file. The second lambda takes the finished catalogue and passes it to
    // showCatalogue.
    runOffThread(
        this, [path = solvedCataloguePath()] { return loadSolvedCatalogue(path); },
        [this](SolvedCatalogue catalogue) { showCatalogue(std::move(catalogue)); });
}

void SolvedAssignmentsScreen::showCatalogue(SolvedCatalogue catalogue) {
    // This replaces any earlier catalogue. m_loading turns false whatever state came back, so
    // isLoading is false for Missing and Invalid as well.
    m_catalogue = std::move(catalogue);
    m_loading = false;
    // Only Missing and Invalid are logged. Invalid carries the text from the JSON parser or from
    // QFile.
    switch (m_catalogue.state) {
    case SolvedCatalogue::State::Missing:
        qCWarning(lcAssignments).noquote() << QStringLiteral("File does not exist");
        break;
    case SolvedCatalogue::State::Invalid:
        qCWarning(lcAssignments).noquote()
            << QStringLiteral("Error reading SolvedAssignments.json: ") + m_catalogue.error;
        break;
    case SolvedCatalogue::State::Empty:
    case SolvedCatalogue::State::Loaded:
        break;
    }
    redraw();
}

void SolvedAssignmentsScreen::redraw() {
    // Only a Loaded catalogue gets a course grid. Empty and Missing add no page, so whatever page
    // is current stays current.
    if (m_catalogue.state == SolvedCatalogue::State::Loaded) {
        // courseGrid() returns this pointer from here on. The stack is the grid's parent.
        m_courseGrid = new CourseGrid(m_catalogue.courses, m_stack);
        m_stack->setCurrentIndex(m_stack->addWidget(m_courseGrid));
    } else if (m_catalogue.state == SolvedCatalogue::State::Invalid) {
        // A broken file would otherwise leave the spinner turning for ever.
        auto* message = new EmptyState(
            QStringLiteral("The list of solved assignments could not be read. Please update SolvedAssignments.json."),
            m_stack);
        message->setObjectName(QStringLiteral("catalogueError"));
        // addWidget returns the new page's index, and that page is selected at once.
        m_stack->setCurrentIndex(m_stack->addWidget(message));
    }
}

// A new dialog is built on every press: a warning icon beside two word-wrapped lines.
void SolvedAssignmentsScreen::showCustomAlertDialog() {
    auto* dialog = new Dialog(this, QStringLiteral("Important Notice"));
    dialog->setObjectName(QStringLiteral("importantNoticeDialog"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Top alignment keeps the icon level with the first line when the text wraps to several lines.
    row->addWidget(new IconLabel(QStringLiteral("warning"), 32, Tokens::sectionPractical, content), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* first = new Label(QStringLiteral("Please do not upload personal, false, or irrelevant files."),
                            Label::Role::Body, content);
    first->setWordWrap(true);
    auto* second = new Label(QStringLiteral("Assignments will be added as soon as possible after review."),
                             Label::Role::Secondary, content);
    second->setWordWrap(true);
    texts->addWidget(first);
    texts->addWidget(second);
    // Stretch 1 gives the text column all the spare width, so wrapping follows the dialog's width.
    row->addLayout(texts, 1);
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject);
    // Only the Accept button has a callback here; Cancel has none.
    dialog->addButton(QStringLiteral("Continue"), Dialog::Role::Accept, [this] { showAddAssignmentForm(); });
    dialog->open();
}

// The form lives in a bottom sheet that cannot be dismissed by an outside click. It closes when
// the form emits uploaded.
void SolvedAssignmentsScreen::showAddAssignmentForm() {
    auto* form = new AddAssignmentForm;
    auto* sheet = new BottomSheet(this, form);
    sheet->setObjectName(QStringLiteral("addAssignmentSheet"));
    sheet->setDismissibleByOutsideClick(false);
    // The sheet is the receiver, so this connection ends when the sheet is destroyed.
    connect(form, &AddAssignmentForm::uploaded, sheet, &Overlay::close);
    sheet->open();
}
