/*
 * Builds a read-only screen for one post: a fixed-height picture band at the top, then title, date
 * line, description and an optional link, all inside one scroll page. The band shows the post's
 * picture fitted whole, with a button that pushes a full-screen view. It shows the application
 * icon instead when there is no picture or the picture fails to load. The link is a wrapping,
 * clickable label that hands the address to the system and only logs a failure.
 */
#include "updates/PostDetailScreen.h"

#include "platform/Log.h"
#include "platform/ui/ClickableText.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"
#include "updates/FullScreenImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The height of the picture band in logical pixels; the fallback icon is scaled to the same
// height.
constexpr int PictureHeight = 300;

// The application's icon as large as the picture area is high.
QLabel* appIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("postPictureFallback"));
    icon->setAccessibleName(QStringLiteral("Tavrin"));
    icon->setAlignment(Qt::AlignCenter);
    const qreal ratio = icon->devicePixelRatioF();
    // The icon is scaled in device pixels and then tagged with the ratio, so it stays sharp: at
    // ratio 2 the image is 600 pixels high and is drawn 300 logical pixels high.
    QPixmap pixmap = QPixmap(QStringLiteral(":/assets/app_icon.png"))
                         .scaledToHeight(qRound(PictureHeight * ratio), Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    icon->setPixmap(pixmap);
    return icon;
}

// A link line: blue, underlined, wrapping; opens on click, Enter or Space.
class LinkLabel final : public ClickableText {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLabel)
public:
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : ClickableText(text, Tokens::link, Tokens::primary, std::move(onClick), parent) {
        // The flags handed to the base class are the same ones heightForWidth measures with, so
        // the two agree on where lines break.
        setTextFlags(flags());
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the layout give a long address as many lines as it wraps to at the
        // width it is given.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The 100000-pixel-high box leaves the height unbounded, so only the width limits
        // wrapping; 2 pixels are added on top of the measured height.
        return fontMetrics().boundingRect(QRect(0, 0, width, 100000), flags(), text()).height() + 2;
    }
    // Before the label has been laid out its width is 0, so the height is measured at 200 pixels.
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

private:
    // Wrap-anywhere breaks a long address that has no spaces in the middle of a word, rather than
    // letting it run past the edge.
    static int flags() { return Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop; }
};

} // namespace

PostDetailScreen::PostDetailScreen(const Post& post, QWidget* parent)
    : Screen(parent)
    , m_post(post) {
    setObjectName(QStringLiteral("postDetailScreen"));
    const QString title = m_post.text(QStringLiteral("title"));
    // A post with no string title is named "Post Detail", both for screen readers and in the title
    // bar.
    setAccessibleName(title.isEmpty() ? QStringLiteral("Post Detail") : title);

    auto* scaffold = new Scaffold(this, title.isEmpty() ? QStringLiteral("Post Detail") : title);
    scaffold->titleBar()->setObjectName(QStringLiteral("postDetailTitleBar"));
    scaffold->titleBar()->setBack(TitleBar::Back::Shown);

    // The picture scrolls away with the text.
    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("postDetailPage"));
    // The page has no margins or spacing so the picture band spans the full width; the text column
    // adds its own margins of Tokens::spacing.
    page->setContentMargins(0);
    page->setContentSpacing(0);
    scaffold->setBody(page);
    QVBoxLayout* content = page->contentLayout();
    content->addWidget(buildPostImage(m_post.fields));
    content->addLayout(buildPostText(page->content()));
    // The stretch keeps the text at the top when the page is taller than its content.
    content->addStretch();
}

QVBoxLayout* PostDetailScreen::buildPostText(QWidget* page) {
    auto* text = new QVBoxLayout;
    text->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, Tokens::spacing);
    text->setSpacing(8);
    // The title and description can be selected with the mouse, so parts of them can be copied.
    auto* heading = new Label(m_post.text(QStringLiteral("title")), Label::Role::Headline);
    heading->setObjectName(QStringLiteral("postTitle"));
    heading->setWordWrap(true);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(heading);
    auto* date = new Label(postDateLine(m_post.fields), Label::Role::Secondary);
    date->setObjectName(QStringLiteral("postDate"));
    text->addWidget(date);
    auto* description = new Label(m_post.text(QStringLiteral("description")), Label::Role::Body);
    description->setObjectName(QStringLiteral("postDescription"));
    description->setWordWrap(true);
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addSpacing(8);
    text->addWidget(description);

    const QString url = m_post.text(QStringLiteral("url"));
    if (!url.isEmpty()) {
        // The link row exists only when "url" is a non-empty string. The address is captured by
        // value, so a click opens exactly what the label shows.
        auto* link = new LinkLabel(
            url, [this, url] { openLink(url); }, page);
        link->setObjectName(QStringLiteral("postLink"));
        link->setAccessibleName(url);
        text->addSpacing(8);
        text->addWidget(link);
    }
    return text;
}

QWidget* PostDetailScreen::buildPostImage(const QVariantMap& fields) {
    auto* area = new QWidget;
    Theme::setSurface(area, Theme::Surface::Picture);
    area->setObjectName(QStringLiteral("postPictureArea"));
    area->setFixedHeight(PictureHeight);

    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    const QVariant imageValue = fields.value(QStringLiteral("imageUrl"));
    // This is the same rule as Post::text: anything but a string counts as no picture.
    const QString imageUrl = imageValue.typeId() == QMetaType::QString ? imageValue.toString() : QString();
    if (imageUrl.isEmpty()) {
        // Without a picture, the band holds the icon and no full-screen button.
        grid->addWidget(appIcon(area), 0, 0);
        return area;
    }

    auto* picture = new NetworkImage(area);
    picture->setObjectName(QStringLiteral("postPicture"));
    picture->setAccessibleName(QStringLiteral("Post picture"));
    // Whole, on the area's ground: cropped to cover the band, a picture lost its own caption.
    picture->setScaling(NetworkImage::Scaling::Contain);
    picture->setPlaceholder(new Spinner);
    // A load that fails shows the icon, just as a post without a picture does.
    picture->setErrorWidget(appIcon(nullptr));
    grid->addWidget(picture, 0, 0);

    auto* enlarge = new IconButton(QStringLiteral("fullscreen"), QStringLiteral("Show full screen"),
                                   QStringLiteral("fullScreenButton"), area, Tokens::textOnPrimary);
    // The button pushes a new FullScreenImage with the same address; nothing happens when the
    // screen has no navigator.
    connect(enlarge, &QAbstractButton::clicked, this, [this, imageUrl] {
        if (Navigator* nav = navigator())
            nav->pushNew<FullScreenImage>(imageUrl);
    });
    // The button is added to the picture's cell and aligned top-right, so it sits over the
    // picture.
    grid->addWidget(enlarge, 0, 0, Qt::AlignTop | Qt::AlignRight);
    picture->setUrl(QUrl(imageUrl));
    return area;
}

void PostDetailScreen::openLink(const QString& address) {
    // A failed launch is only logged; the screen shows no message and stays as it was.
    if (!launchWebAddress(QUrl(address)))
        reportUncaught(QStringLiteral("PostDetailScreen"), QStringLiteral("Could not launch ") + address);
}

#include "PostDetailScreen.moc"
