#pragma once

#include <QVBoxLayout>

class Screen;
class SearchField;
class TitleBar;

// The frame every screen shares: the title bar across the top, then the screen's own parts
// edge to edge in the order added, the body taking whatever height is left.
//
//   auto* scaffold = new Scaffold(this, QStringLiteral("DARNU Alerts"));
//   scaffold->addBar(searchRow);   // fixed height, under the title bar
//   scaffold->setBody(m_stack);    // fills the rest
class Scaffold final : public QVBoxLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scaffold)
public:
    // The screen's layout, with a title bar showing `title`.
    Scaffold(Screen* screen, const QString& title);
    // The screen's layout without a title bar, for a screen that draws its own top.
    explicit Scaffold(Screen* screen);

    // Null when the screen has no title bar.
    TitleBar* titleBar() const { return m_titleBar; }

    // A part of its own height (a search row, a footnote).
    void addBar(QWidget* bar);
    // A search field in a bar of its own: the spacing token around it, 8 px below.
    void addSearchBar(SearchField* field);
    // The part that takes the height left.
    void setBody(QWidget* body);

private:
    TitleBar* m_titleBar = nullptr;
};
