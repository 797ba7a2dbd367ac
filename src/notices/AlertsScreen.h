#pragma once

#include "platform/Html.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QString>
#include <functional>

class Button;
class DownloadService;
class LazyRows;
class NetworkErrorView;
class QStackedWidget;
class QWidget;
class ScrollPage;

// The alerts box of the university's home page: one card per alert. A tap
// downloads a PDF or opens anything else; a long press offers Copy and Share.
class AlertsScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertsScreen)
public:
    explicit AlertsScreen(QWidget* parent = nullptr);
    // Also opens an entry a notice notification names.
    void handleAlertTap(const QString& url);

    // Reads the home page and fills the list; again only by the Retry of a failed read.
    void fetchAlerts();

    const QList<LinkEntry>& entries() const { return m_entries; }
    DownloadService* downloadService() const { return m_downloads; }

private:
    void handleDownload(const QString& url);
    void navigateToWebView(const QString& url);
    void showOptionsDialog(const QString& title, const QString& url);
    Button* buildOptionButton(const QString& icon, const QString& label, std::function<void()> action);
    void redraw();
    QWidget* makeAlertCard(const LinkEntry& entry);

    QList<LinkEntry> m_entries;
    QString m_baseAddress;
    DownloadService* m_downloads;
    QStackedWidget* m_stack;
    ScrollPage* m_list;
    LazyRows* m_rows;
    NetworkErrorView* m_errorView;
    bool m_failed = false;
};
