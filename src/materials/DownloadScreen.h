#pragma once

#include "platform/ui/Screen.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class BannerAd;
class QAbstractButton;
struct FileData;
struct RepositoryPage;
class Button;
class DownloadService;
class InterstitialAd;
class QStackedWidget;
class QVBoxLayout;

// The last step of the repository chain: a topic's PDF with its date and size,
// downloaded through the download service; Share and Rate Us; the banner and
// interstitial advertisements.
class DownloadScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadScreen)
public:
    // `title` is the topic's title, `url` the address of its repository page.
    DownloadScreen(const QString& title, const QString& url, QWidget* parent = nullptr);
    ~DownloadScreen() override;

    // Reads the page for the PDF's address and date, then its size (once, on opening).
    void fetchFileData();

    QString title() const { return m_title; }
    std::optional<QString> pdfUrl() const { return m_pdfUrl; }
    std::optional<QString> fileSize() const { return m_fileSize; }
    bool isLoading() const { return m_loading; }
    bool isBannerReady() const { return m_bannerReady; }
    bool isInterstitialReady() const { return m_interstitialReady; }
    DownloadService* downloadService() const { return m_downloads; }

    // How long "Starting download, Please wait!" stays (5 s); tests shorten it.
    void setStartMessageDuration(int ms) { m_startMessageMs = ms; }

private:
    friend class TestDownloadScreen;

    static QString formatFileSize(qint64 bytes);
    void downloadPdf(const QString& url);
    void showCancel();
    void sharePdf();
    void rateApp();
    void loadBannerAd();
    void loadInterstitialAd();
    void showInterstitialAd();
    void showFileData(const RepositoryPage& page, const FileData& file);
    void stopLoading();
    void redraw();
    QWidget* buildPdfCard(QWidget* parent);

    QString m_title;
    QString m_pageUrl;
    std::optional<QString> m_pdfUrl;
    std::optional<QString> m_updatedDate;
    std::optional<QString> m_fileSize;
    bool m_loading = true;
    bool m_unreachable = false; // the topic's page did not come: the network-error view with Retry
    DownloadService* m_downloads;
    QPointer<QAbstractButton> m_cancel; // in the card, rebuilt with it
    std::unique_ptr<InterstitialAd> m_interstitial;
    bool m_interstitialReady = false;
    QPointer<BannerAd> m_banner;
    bool m_bannerReady = false;
    int m_startMessageMs = 5000;

    QStackedWidget* m_stack;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_bannerBox;
};
