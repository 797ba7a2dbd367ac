#include "platform/ui/ScrollPage.h"

#include <QScrollBar>
#include <QVBoxLayout>

ScrollPage::ScrollPage(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content)) {
    setObjectName(QStringLiteral("scrollPage"));
    setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the page itself is no stop (it scrolls to the focused one).
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("scrollPageContent"));
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(16);
    setWidget(m_content);
    // Small pixel steps read as smooth scrolling with both wheels and touchpads.
    verticalScrollBar()->setSingleStep(24);
}

void ScrollPage::setContentMargins(int margins) {
    m_layout->setContentsMargins(margins, margins, margins, margins);
}

void ScrollPage::setContentSpacing(int spacing) {
    m_layout->setSpacing(spacing);
}

void ScrollPage::showScreenBackground() {
    for (QWidget* layer : {static_cast<QWidget*>(this), viewport(), m_content}) {
        layer->setAutoFillBackground(false);
        layer->setAttribute(Qt::WA_TranslucentBackground);
    }
}
