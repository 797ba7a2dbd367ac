/*
 * Builds a modal dialog on top of Overlay: a panel holding an optional title band, a body column
 * with wrapped text or one custom widget, and a right-aligned button row. Every setter ends in
 * layoutPanel, which sizes the panel from its layout and the overlay's size; setProgress then
 * centres it and slides it up as the open animation runs. Buttons close the dialog before running
 * their callback. Dismissal through Overlay::dismissed runs the callback of the last Reject button
 * added. Enter clicks the first enabled default button.
 */
#include "platform/ui/Dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

Dialog::Dialog(QWidget* anyWidgetInWindow, const QString& title)
    : Overlay(anyWidgetInWindow)
    , m_panel(new QWidget(this))
    , m_titleBand(new QWidget(m_panel))
    , m_title(new Label(title, Label::Role::Title, m_titleBand))
    , m_body(new QVBoxLayout)
    , m_text(new Label({}, Label::Role::Body, m_panel))
    , m_buttonRow(new QHBoxLayout) {
    setObjectName(QStringLiteral("dialog"));
    m_panel->setObjectName(QStringLiteral("dialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_titleBand->setObjectName(QStringLiteral("dialogTitleBand"));
    m_titleBand->setAttribute(Qt::WA_StyledBackground);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);

    // The title band gets its own widget and layout so it can have a styled background and be
    // hidden as one piece when the title is empty.
    auto* band = new QHBoxLayout(m_titleBand);
    band->setContentsMargins(24, 16, 24, 16);
    band->addWidget(m_title);

    m_text->setObjectName(QStringLiteral("dialogText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->hide();

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(m_titleBand);
    m_body->setContentsMargins(24, 20, 24, 8);
    m_body->setSpacing(12);
    m_body->addWidget(m_text);
    column->addLayout(m_body, 1);
    m_buttonRow->setContentsMargins(16, 8, 16, 0);
    m_buttonRow->setSpacing(8);
    // The stretch comes first, so every button added later lands on the right in the order it was
    // added.
    m_buttonRow->addStretch(1);
    column->addLayout(m_buttonRow);

    setTitle(title);
    // Escape, back and outside clicks therefore answer with the Reject callback, exactly as if
    // that button's action had run.
    connect(this, &Overlay::dismissed, this, &Dialog::runReject);
}

void Dialog::setTitle(const QString& title) {
    m_title->setText(title);
    m_titleBand->setVisible(!title.isEmpty());
    setAccessibleName(title);
    layoutPanel();
}

void Dialog::setText(const QString& text) {
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    setAccessibleDescription(text);
    layoutPanel();
}

void Dialog::setContent(QWidget* content) {
    // The old widget is deleted later rather than now, because this may run from inside one of
    // that widget's own signals; m_content is a QPointer, so it clears itself if the widget is
    // destroyed elsewhere.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(m_panel);
        m_body->addWidget(content);
        content->show();
    }
    layoutPanel();
}

Button* Dialog::addButton(const QString& text, Role role, const std::function<void()>& onClick, bool closes) {
    Button::Kind kind = Button::Kind::Text;
    if (role == Role::Accept)
        kind = Button::Kind::Filled;
    else if (role == Role::Destructive)
        kind = Button::Kind::Danger;
    // The object name comes from the button's index before it is appended, giving dialogButton0,
    // dialogButton1 and so on in row order.
    auto* button = new Button(text, kind, QStringLiteral("dialogButton%1").arg(m_buttons.size()), m_panel);
    m_buttons.append(button);
    m_buttonRow->addWidget(button);
    // Each Reject button overwrites m_onReject, so dismissal runs the callback of the last one
    // added.
    if (role == Role::Reject)
        m_onReject = onClick;
    connect(button, &QAbstractButton::clicked, this, [this, onClick, closes] {
        // Once closing has begun, further clicks do nothing, so a quick double click cannot run
        // the callback twice.
        if (isClosing())
            return;
        if (closes)
            close();
        if (onClick)
            onClick();
    });
    // The main action takes Enter.
    if (role == Role::Accept) {
        button->setDefault(true);
        button->setFocus();
    }
    layoutPanel();
    return button;
}

void Dialog::setMaximumPanelWidth(int width) {
    m_maxWidth = width;
    layoutPanel();
}

QString Dialog::title() const {
    return m_title->text();
}

QString Dialog::text() const {
    return m_text->text();
}

QList<Button*> Dialog::buttons() const {
    return m_buttons;
}

Dialog* Dialog::information(QWidget* anyWidgetInWindow, const QString& title, const QString& text,
                            const QString& buttonText) {
    auto* dialog = new Dialog(anyWidgetInWindow, title);
    dialog->setText(text);
    dialog->addButton(buttonText, Role::Accept);
    dialog->open();
    return dialog;
}

Dialog* Dialog::question(QWidget* anyWidgetInWindow, const QString& title, const QString& text, const QString& yesText,
                         const QString& noText, const std::function<void()>& onYes, const std::function<void()>& onNo) {
    auto* dialog = new Dialog(anyWidgetInWindow, title);
    dialog->setText(text);
    dialog->addButton(noText, Role::Reject, onNo);
    dialog->addButton(yesText, Role::Accept, onYes);
    dialog->open();
    return dialog;
}

void Dialog::layoutPanel() {
    // Until the overlay has a host there is no size to lay out against; the setters can run before
    // that and simply return here.
    if (!host())
        return;
    const int available = width() - 48;
    // The panel is at most m_maxWidth, never wider than the window minus 24 px on each side, and
    // never narrower than 200. For an 800 px window, min(560, 752) gives 560; for a 400 px window
    // it gives 352; for a 200 px window, 152 is raised to 200.
    const int panelWidth = qMax(200, qMin(m_maxWidth, available));
    // Wrapped labels report height-for-width, so the height is measured at the chosen width rather
    // than at the size hint's width.
    int panelHeight = m_panel->layout()->hasHeightForWidth() ? m_panel->layout()->heightForWidth(panelWidth)
                                                             : m_panel->sizeHint().height();
    // The height is capped at the window minus 48, with a floor of 120.
    panelHeight = qMin(panelHeight, qMax(120, height() - 48));
    m_panel->resize(panelWidth, panelHeight);
    // Reapplying the current progress re-centres the resized panel.
    setProgress(progress());
}

QRect Dialog::panelRect() const {
    return m_panel->geometry();
}

void Dialog::setProgress(qreal progress) {
    // Grows in from slightly lower, fading the scrim with it.
    const int x = (width() - m_panel->width()) / 2;
    // For an 800x600 window and a 560x300 panel, x is 120 and y runs from 174 at progress 0 to 150
    // at progress 1.
    const int y = (height() - m_panel->height()) / 2 + int((1 - progress) * 24);
    m_panel->move(x, y);
    Overlay::setProgress(progress);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Reached only when the dialog is not on a Navigator (which handles Escape itself).
    if (event->key() == Qt::Key_Escape) {
        handleBack();
        return;
    }
    // Enter answers with the main action, as in any desktop dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter clicks the first enabled default button in row order; if there is none, the key
        // goes to Overlay.
        for (Button* button : std::as_const(m_buttons)) {
            if (button->isDefault() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    Overlay::keyPressEvent(event);
}

void Dialog::runReject() {
    if (m_onReject)
        m_onReject();
}
