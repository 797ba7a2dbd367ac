#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A frameless vertical scroll area whose content is a column (16 px margins and
// spacing by default). The page scrolls as a whole; its content is at least as
// tall as the viewport. Wheel and touchpad scroll it with pixel steps.
//
//   auto* page = new ScrollPage(this);
//   page->contentLayout()->addWidget(banner);
//   page->contentLayout()->addWidget(grid);
//   page->contentLayout()->addStretch();
class ScrollPage final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollPage)
public:
    explicit ScrollPage(QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_layout; }
    void setContentMargins(int margins);
    void setContentSpacing(int spacing);
    // Lets what the screen paints behind the page (a gradient, a faint picture) show through it.
    void showScreenBackground();

private:
    QWidget* m_content;
    QVBoxLayout* m_layout;
};
