#pragma once

#include <QLineEdit>

class QAction;

// A search box: search icon at the start, clear button at the end (while it
// holds text). Ctrl+F focuses the first visible SearchField of the Navigator's
// top screen. Escape is left to the window's back action.
//
// Styles: Outlined (default, full width, rounded outline, optional label shown
// above the text inside the outline) and Compact (for title bars: light rounded
// fill, no border, white-ish on indigo).
class SearchField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)
public:
    enum class Style { Outlined, Compact };

    SearchField(const QString& placeholder, const QString& objectName, QWidget* parent = nullptr,
                Style style = Style::Outlined);

    // A small label over the text inside the outline (e.g. "Search"). Empty = none.
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // Shows the leading search icon only while the field has no focus and no text.
    void setIconHidesWhenActive(bool hides);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateActions();

    Style m_style;
    QString m_label;
    bool m_iconHides = false;
    QAction* m_search;
    QAction* m_clear;
};
