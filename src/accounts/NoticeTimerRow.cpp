/*
 * A card holding a switch that turns the notice-checking user timer on or off, with a note that
 * explains it. The switch stays disabled until the timer first reports its state. Each report sets
 * the switch and the note; a toggle disables the switch and asks the timer to change state. The
 * next report re-enables the switch, unless no service manager exists, and in that case the note
 * says so instead.
 */
#include "accounts/NoticeTimerRow.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Tokens.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kSwitchText = QStringLiteral("Notify me of new notices");
const QString kWhatItDoes = QStringLiteral("New alerts, admit cards and date sheets are announced on the desktop, "
                                           "checked every three hours even when Tavrin is closed.");
const QString kNoManager = QStringLiteral("Notices are checked only while Tavrin runs: this computer has no user "
                                          "service manager to check them when it is closed.");
} // namespace

NoticeTimerRow::NoticeTimerRow(QWidget* parent)
    : Card(parent)
    , m_timer(QStringLiteral("tavrin-notices.timer"))
    , m_switch(new CheckBox(kSwitchText, QStringLiteral("noticeTimerSwitch"), this))
    , m_note(new Label(kWhatItDoes, Label::Role::Secondary, this)) {
    setObjectName(QStringLiteral("noticeTimerRow"));
    setAccessibleName(kSwitchText);
    // The switch inside is the control; the card only holds it.
    setInteractive(false);
    m_switch->setText(kSwitchText);
    m_switch->setEnabled(false); // until the service manager has answered
    m_note->setObjectName(QStringLiteral("noticeTimerNote"));
    m_note->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Card::padding, 12, Card::padding, 12);
    column->setSpacing(Tokens::spacing / 2);
    column->addWidget(m_switch);
    column->addWidget(m_note);

    // Every state report, whether it answers the first query or a switch, goes through show.
    connect(&m_timer, &UserTimer::stateKnown, this, &NoticeTimerRow::show);
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_switch->setEnabled(false);
        m_timer.switchTo(on);
    });
    m_timer.query();
}

void NoticeTimerRow::show(UserTimer::State state) {
    // Blocks toggled while the state is applied, so reflecting a report never starts another
    // switch.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(state == UserTimer::State::On);
    m_switch->setEnabled(state != UserTimer::State::Unavailable);
    // The note changes text only when the state is Unavailable.
    m_note->setText(state == UserTimer::State::Unavailable ? kNoManager : kWhatItDoes);
    // Mirrors the note, so screen readers hear the current explanation along with the switch.
    m_switch->setAccessibleDescription(m_note->text());
}
