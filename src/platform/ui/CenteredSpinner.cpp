/*
 * Centre-aligns one Spinner in a vertical layout, so it stays in the middle however the view
 * resizes.
 */
#include "platform/ui/CenteredSpinner.h"

#include <QVBoxLayout>

#include "platform/ui/Spinner.h"

CenteredSpinner::CenteredSpinner(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(this)) {
    setObjectName(QStringLiteral("loadingView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}
