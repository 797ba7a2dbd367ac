#pragma once

#include <QWidget>

class Label;

// The network-error view, centred in the free space: the cloud_off icon over the
// text "Network Error. " (exactly, trailing space included).
class NetworkErrorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkErrorView)
public:
    explicit NetworkErrorView(QWidget* parent = nullptr);

    static QString message() { return QStringLiteral("Network Error. "); }

private:
    Label* m_text;
};
