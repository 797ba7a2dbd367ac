/*
 * Builds a centred column of a large cloud_off icon, the fixed error message and a filled Retry
 * button, and forwards the button's click as retryRequested.
 */
#include "platform/ui/NetworkErrorView.h"

#include <QVBoxLayout>

#include "platform/ui/Button.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"

NetworkErrorView::NetworkErrorView(QWidget* parent)
    : QWidget(parent)
    , m_text(new Label(message(), Label::Role::Secondary, this))
    , m_retry(new Button(QStringLiteral("Retry"), Button::Kind::Filled, QStringLiteral("retryButton"), this)) {
    setObjectName(QStringLiteral("networkErrorView"));
    auto* icon = new IconLabel(QStringLiteral("cloud_off"), 72, Tokens::textSecondary, this);
    icon->setObjectName(QStringLiteral("networkErrorIcon"));
    m_text->setObjectName(QStringLiteral("networkErrorText"));
    m_text->setAlignment(Qt::AlignCenter);
    connect(m_retry, &QAbstractButton::clicked, this, &NetworkErrorView::retryRequested);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    // The stretches above and below centre the group vertically in whatever height the view is
    // given.
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    // The extra 4 px adds to the 12 px spacing, setting the button a little further from the text
    // than the text is from the icon.
    column->addSpacing(4);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
