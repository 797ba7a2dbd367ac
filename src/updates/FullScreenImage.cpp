/*
 * Builds a screen that shows one picture from a web address, scaled to fit whole on the media
 * surface, with a spinner while it loads and an error icon if the load fails. A close button laid
 * over the top-right corner pops this screen off its navigator. The load is started only at the
 * end of the constructor, once the placeholder and error widget are both in place.
 */
#include "updates/FullScreenImage.h"

#include "platform/ui/IconButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QGridLayout>

FullScreenImage::FullScreenImage(const QString& imageUrl, QWidget* parent)
    : Screen(parent)
    , m_imageUrl(imageUrl)
    , m_image(new NetworkImage(this)) {
    setObjectName(QStringLiteral("fullScreenImage"));
    setAccessibleName(QStringLiteral("Picture"));
    Theme::setSurface(this, Theme::Surface::Media);

    m_image->setObjectName(QStringLiteral("fullScreenPicture"));
    m_image->setAccessibleName(QStringLiteral("Post picture"));
    m_image->setScaling(NetworkImage::Scaling::Contain);
    // The spinner and the error icon are white because both sit on the dark media surface.
    auto* spinner = new Spinner;
    spinner->setColor(Tokens::textOnPrimary);
    m_image->setPlaceholder(spinner);
    m_image->setErrorWidget(new IconLabel(QStringLiteral("error"), 48, Tokens::textOnPrimary));

    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), QStringLiteral("closeImageButton"),
                                 this, Tokens::textOnPrimary);
    // When the screen is not inside a navigator, navigator() yields null and the click does
    // nothing.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = navigator())
            nav->pop();
    });

    // The picture fills the screen; the close button sits over its top-right corner, 5 from the edge.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_image, 0, 0);
    // The button gets its own holder so the 5-pixel top and right margins apply to it alone. The
    // holder shares cell (0,0) with the picture and, aligned top-right, is drawn over it.
    auto* corner = new QWidget(this);
    auto* cornerLayout = new QGridLayout(corner);
    cornerLayout->setContentsMargins(0, 5, 5, 0);
    cornerLayout->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    corner->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    grid->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);

    m_image->setUrl(QUrl(imageUrl));
}
