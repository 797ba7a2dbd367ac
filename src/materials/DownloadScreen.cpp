/*
 * Shows one topic's PDF card. It reads the topic's repository page off the main thread to find the
 * PDF's address and date. It then requests that address once more to read the content-length
 * header for the size. The stack holds the spinner, body and network-error view at indices 0, 1
 * and 2, and redraw picks among them from m_loading and m_unreachable, rebuilding the body each
 * time it shows it. Downloads go through DownloadService, whose downloadFinished signal hides the
 * cancel button again. Banner and interstitial ads are requested on opening; if they fail, this is
 * only logged.
 */
#include "DownloadScreen.h"

#include "AdsService.h"
#include "RepositoryPage.h"
#include "documents/DownloadService.h"
#include "materials/MaterialsLog.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/LottieView.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {} // namespace

// m_loading starts true, so the redraw inside the constructor shows the spinner until the page has
// been read.
DownloadScreen::DownloadScreen(const QString& title, const QString& url, QWidget* parent)
    : Screen(parent)
    , m_title(title)
    , m_pageUrl(url)
    , m_downloads(new DownloadService(this))
    , m_stack(new QStackedWidget(this))
    , m_body(new QWidget(m_stack))
    , m_bodyLayout(new QVBoxLayout(m_body))
    , m_bannerBox(new QWidget(this)) {
    setObjectName(QStringLiteral("downloadScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Download ") + title);
    scaffold->setBody(m_stack);
    // redraw selects pages by index, so these three additions must stay in the order spinner,
    // body, error view.
    m_stack->addWidget(new CenteredSpinner(m_stack));
    m_stack->addWidget(m_body);
    auto* errorView = new NetworkErrorView(m_stack);
    m_stack->addWidget(errorView);
    // Retry goes back to the spinner and reads the page again from the start; the PDF size is then
    // requested once more if an address is found.
    connect(errorView, &NetworkErrorView::retryRequested, this, [this] {
        m_loading = true;
        m_unreachable = false;
        redraw();
        fetchFileData();
    });
    m_bodyLayout->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, Tokens::spacing);
    m_bodyLayout->setSpacing(Tokens::spacing);

    m_bannerBox->setObjectName(QStringLiteral("bannerBox"));
    // The box is fixed to the banner's size and stays hidden until a banner reports that it
    // loaded.
    m_bannerBox->setFixedSize(BannerAd::kWidth, BannerAd::kHeight);
    m_bannerBox->hide();
    auto* bannerRow = new QHBoxLayout;
    // A little room around the banner, so it never sits on the window's edge (none while it is hidden).
    bannerRow->setContentsMargins(0, Tokens::spacing / 2, 0, Tokens::spacing / 2);
    bannerRow->addStretch();
    bannerRow->addWidget(m_bannerBox);
    bannerRow->addStretch();
    scaffold->addLayout(bannerRow);

    m_downloads->initialize();
    // Cancel is offered while a download started here runs.
    connect(m_downloads, &DownloadService::downloadFinished, this, &DownloadScreen::showCancel);
    // redraw comes first so the spinner is up before the page request and the ads begin.
    redraw();
    fetchFileData();
    loadInterstitialAd();
    loadBannerAd();
}

// The advertisements are released with the screen: the interstitial through its
// owner, the banner as a child widget.
DownloadScreen::~DownloadScreen() = default;

void DownloadScreen::fetchFileData() {
    // The response is parsed by parseFileData away from the main thread; the page and file results
    // then come back to showFileData.
    getWithClient(m_pageUrl, this, [this](const HttpResponse& response) {
        readRepositoryPageOffThread(
            response, QStringLiteral("Failed to load page"), this, parseFileData,
            [this](const RepositoryPage& page, const FileData& file) { showFileData(page, file); });
    });
}

void DownloadScreen::showFileData(const RepositoryPage& page, const FileData& file) {
    // If the page did not load, m_unreachable decides between the network-error view (true) and
    // "PDF not found" (false, since m_pdfUrl is still empty).
    if (!page.loaded) {
        qCWarning(lcMaterials).noquote() << QStringLiteral("Error fetching file data: ") + page.error;
        // "PDF not found" would blame the repository for a connection that is down.
        m_unreachable = page.unreachable;
        stopLoading();
        return;
    }
    // The date is kept even when no address is found, though the card that shows it is only built
    // when there is an address.
    m_pdfUrl = file.pdfUrl;
    m_updatedDate = file.date;
    // With no address, loading stops and the body shows "PDF not found" above the buttons.
    if (!m_pdfUrl) {
        stopLoading();
        return;
    }
    getClient(*m_pdfUrl, this, [this](const HttpResponse& head) {
        // If no answer arrives, the size stays unset and the card shows "Size: Unknown".
        if (!head.hasAnswer()) {
            qCWarning(lcMaterials).noquote() << QStringLiteral("Error fetching file data: ") + head.errorText;
            stopLoading();
            return;
        }
        // The size is read whatever the status says.
        if (const std::optional<QByteArray> length = head.header("content-length")) {
            bool ok = false;
            // For example, " 2048 " trims to 2048 and becomes "2.00 KB"; a value like "abc" fails
            // to parse, so loading ends with no size.
            const qint64 bytes = length->trimmed().toLongLong(&ok, 10);
            if (!ok) {
                qCWarning(lcMaterials).noquote() << QStringLiteral("Error fetching file data: ") +
                                                        QStringLiteral("Invalid content-length: ") +
                                                        QString::fromLatin1(*length);
                stopLoading();
                return;
            }
            m_fileSize = formatFileSize(bytes);
        }
        stopLoading();
    });
}

void DownloadScreen::stopLoading() {
    m_loading = false;
    redraw();
}

// Each unit is 1024 of the one below it: 1023 gives "1023 B", 1536 gives "1.50 KB", and 5242880
// gives "5.00 MB"; sizes below 1024 show no decimals.
QString DownloadScreen::formatFileSize(qint64 bytes) {
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    if (bytes < kb)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mb)
        return QString::number(double(bytes) / double(kb), 'f', 2) + QStringLiteral(" KB");
    if (bytes < gb)
        return QString::number(double(bytes) / double(mb), 'f', 2) + QStringLiteral(" MB");
    return QString::number(double(bytes) / double(gb), 'f', 2) + QStringLiteral(" GB");
}

void DownloadScreen::redraw() {
    // Loading takes priority over the error view, which takes priority over the body.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_unreachable) {
        m_stack->setCurrentIndex(2);
        return;
    }
    // The body is rebuilt from scratch, and buildPdfCard creates a new cancel button and stores it
    // in m_cancel.
    clearLayout(m_bodyLayout);
    // The stretches before and after the content keep it centred vertically above the buttons.
    m_bodyLayout->addStretch(1);
    if (!m_pdfUrl) {
        auto* missing = new Label(QStringLiteral("PDF not found"), Label::Role::Title, m_body);
        missing->setObjectName(QStringLiteral("pdfNotFound"));
        missing->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(missing, 0, Qt::AlignHCenter);
    } else {
        auto* animation = new LottieView(m_body);
        animation->setObjectName(QStringLiteral("downloadAnimation"));
        animation->setFixedHeight(300);
        animation->setMinimumWidth(300);
        animation->setMode(LottieView::Mode::Bounce);
        animation->setSource(QStringLiteral(":/assets/download-animation.lottie"));
        m_bodyLayout->addWidget(animation, 0, Qt::AlignHCenter);
        m_bodyLayout->addWidget(buildPdfCard(m_body), 0, Qt::AlignHCenter);
    }
    m_bodyLayout->addStretch(1);

    // Share and Rate Us are added even when no PDF was found; sharePdf then does nothing.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Tokens::spacing);
    buttons->addStretch();
    auto* share = new Button(QStringLiteral("Share"), Button::Kind::Tonal, QStringLiteral("shareButton"), m_body);
    share->setIconName(QStringLiteral("share"));
    connect(share, &QAbstractButton::clicked, this, [this] { sharePdf(); });
    auto* rate = new Button(QStringLiteral("Rate Us"), Button::Kind::Tonal, QStringLiteral("rateButton"), m_body);
    rate->setIconName(QStringLiteral("star"));
    connect(rate, &QAbstractButton::clicked, this, [this] { rateApp(); });
    buttons->addWidget(share);
    buttons->addWidget(rate);
    buttons->addStretch();
    m_bodyLayout->addLayout(buttons);
    m_stack->setCurrentIndex(1);
}

QWidget* DownloadScreen::buildPdfCard(QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("pdfCard"));
    card->setInteractive(false);
    card->setMinimumWidth(320);
    card->setMaximumWidth(560);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(Card::padding, 8, 8, Card::padding);
    rows->setSpacing(8);

    auto* first = new QHBoxLayout;
    auto* name = new Label(m_title + QStringLiteral(".pdf"), Label::Role::BodyStrong, card);
    name->setObjectName(QStringLiteral("pdfName"));
    name->setWordWrap(true);
    first->addWidget(name, 1);
    auto* download = new IconButton(QStringLiteral("download"), QStringLiteral("Download"),
                                    QStringLiteral("downloadButton"), card, Tokens::primary);
    // The address is checked again when the button is clicked, so the download can only start with
    // a known address.
    connect(download, &QAbstractButton::clicked, this, [this] {
        if (m_pdfUrl)
            downloadPdf(*m_pdfUrl);
    });
    first->addWidget(download, 0, Qt::AlignTop);
    m_cancel = new IconButton(QStringLiteral("close"), QStringLiteral("Cancel download"),
                              QStringLiteral("cancelDownloadButton"), card, Tokens::primary);
    // The visibility comes from the service's current state, so a card rebuilt during a download
    // still offers cancel.
    m_cancel->setVisible(m_downloads->isDownloading());
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // In place of "Starting download": the download's end must not read as a failure.
        MessageBar::show(this, QStringLiteral("Download cancelled"), {.icon = QStringLiteral("close")});
        m_downloads->cancelDownloads();
    });
    first->addWidget(m_cancel, 0, Qt::AlignTop);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 8, 0);
    // A missing date or size reads as "Unknown".
    auto* date = new Label(QStringLiteral("Updated: ") + m_updatedDate.value_or(QStringLiteral("Unknown")),
                           Label::Role::Secondary, card);
    date->setObjectName(QStringLiteral("updatedLabel"));
    auto* size = new Label(QStringLiteral("Size: ") + m_fileSize.value_or(QStringLiteral("Unknown")),
                           Label::Role::Secondary, card);
    size->setObjectName(QStringLiteral("sizeLabel"));
    second->addWidget(date);
    second->addStretch();
    second->addWidget(size);
    rows->addLayout(second);
    return card;
}

void DownloadScreen::downloadPdf(const QString& url) {
    // The handle is guarded: the message bar may be gone before the download ends.
    QPointer<MessageBar> starting =
        MessageBar::show(this, QStringLiteral("Starting download, Please wait!"),
                         {.durationMs = m_startMessageMs, .icon = QStringLiteral("download")});
    // After a cancel, "Download cancelled" is the current bar, so the starting bar no longer
    // matches and no end message is shown.
    m_downloads->downloadFile(
        url, m_title + QStringLiteral(".pdf"), this, [this, starting](bool success, const QString&) {
            // A quick download must not go on saying it is starting: its end takes the message's place.
            if (!starting || MessageBar::current(this) != starting)
                return;
            if (success)
                MessageBar::show(this, QStringLiteral("Download Completed"), {.icon = QStringLiteral("download_done")});
            else
                MessageBar::show(this, QStringLiteral("Download Failed"),
                                 {.icon = QStringLiteral("error_outline"), .background = Tokens::error});
        });
    // The cancel button appears as soon as the download starts and hides again on
    // downloadFinished.
    showCancel();
}

void DownloadScreen::showCancel() {
    // m_cancel is null until a card exists, for example while the page is still loading.
    if (m_cancel)
        m_cancel->setVisible(m_downloads->isDownloading());
}

void DownloadScreen::sharePdf() {
    if (m_pdfUrl)
        Platform::share().shareText(QStringLiteral("Check out this PDF: ") + *m_pdfUrl);
}

void DownloadScreen::rateApp() {
    // canLaunch is checked first; both failures are only reported through reportUncaught, and the
    // user sees nothing.
    const QString address = Settings::value(QStringLiteral("product.store_page"));
    const QUrl url(address);
    if (!Platform::launcher().canLaunch(url)) {
        reportUncaught(QStringLiteral("DownloadScreen.rateApp"), QStringLiteral("Could not launch ") + address);
        return;
    }
    QString error;
    if (!Platform::launcher().launchExternal(url, &error))
        reportUncaught(QStringLiteral("DownloadScreen.rateApp"), error);
}

void DownloadScreen::loadBannerAd() {
    // The banner is a child of the hidden box, which is shown only when the banner reports that it
    // loaded.
    BannerAd* banner =
        AdsService::instance().createBanner(Settings::value(QStringLiteral("ads.banner_unit")), m_bannerBox);
    m_banner = banner;
    connect(banner, &BannerAd::loaded, this, [this] {
        m_bannerReady = true;
        m_bannerBox->show();
    });
    // A failed banner deletes itself later, which clears the guarded m_banner, and the box stays
    // hidden.
    connect(banner, &BannerAd::failedToLoad, this, [banner](const QString& error) {
        qCWarning(lcMaterials).noquote() << QStringLiteral("BannerAd failed to load: ") + error;
        banner->deleteLater();
    });
    banner->load();
}

void DownloadScreen::loadInterstitialAd() {
    // This screen is the context, so the result is dropped if the screen closes first; a loaded ad
    // is stored and shown at once.
    AdsService::instance().loadInterstitial(Settings::value(QStringLiteral("ads.interstitial_unit")), this,
                                            [this](std::unique_ptr<InterstitialAd> ad, const QString& error) {
                                                if (!ad) {
                                                    qCWarning(lcMaterials).noquote()
                                                        << QStringLiteral("InterstitialAd failed to load: ") + error;
                                                    return;
                                                }
                                                m_interstitial = std::move(ad);
                                                m_interstitialReady = true;
                                                showInterstitialAd();
                                            });
}

void DownloadScreen::showInterstitialAd() {
    // Both checks must pass, so nothing is shown before an ad has loaded.
    if (m_interstitialReady && m_interstitial)
        m_interstitial->show(this);
}
