#pragma once

#include <QWidget>

class Button;
class Label;

// The network-error view, centred in the free space: the cloud_off icon over the
// text "Network Error. " (exactly, trailing space included) and a "Retry" button,
// so a student whose connection came back need not leave the screen to load it again.
class NetworkErrorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkErrorView)
public:
    explicit NetworkErrorView(QWidget* parent = nullptr);

    static QString message() { return QStringLiteral("Network Error. "); }

    Button* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    Label* m_text;
    Button* m_retry;
};
