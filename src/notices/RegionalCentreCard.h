#pragma once

#include "RegionalCentre.h"
#include "platform/ui/Card.h"

#include <memory>

class Button;
class IconLabel;
class Label;
class QHBoxLayout;
class Spinner;

// One centre of the directory: a location icon and the name; touched, it
// expands to the contact details (a spinner until they are read) and the
// "Open Website" and "Share Details" buttons.
class RegionalCentreCard final : public Card {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegionalCentreCard)
public:
    RegionalCentreCard(std::shared_ptr<RegionalCentre> centre, bool expanded, QWidget* parent = nullptr);

    const std::shared_ptr<RegionalCentre>& centre() const { return m_centre; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Shows the centre's details once they arrived.
    void refresh();
    // The centre's page could not be reached: a line saying so and "Retry" instead of the spinner.
    void showUnreachable();

    // Null until the card was first expanded.
    Label* detailsLabel() const { return m_details; }
    Spinner* detailsSpinner() const { return m_spinner; }

Q_SIGNALS:
    void expandedChanged(bool expanded);
    void openWebsiteClicked();
    void shareClicked();
    // "Retry" under a page that could not be reached.
    void retryRequested();

private:
    QHBoxLayout* buildHeader();
    void buildBody();

    std::shared_ptr<RegionalCentre> m_centre;
    bool m_expanded = false;
    IconLabel* m_chevron;
    QWidget* m_body = nullptr;
    Label* m_details = nullptr;
    Spinner* m_spinner = nullptr;
    QWidget* m_unreachable = nullptr;
    bool m_failed = false;
};
