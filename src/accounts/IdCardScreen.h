#pragma once

#include "platform/ui/Screen.h"

class ScrollPage;

// Four steps for getting the university ID card from the admission portal, and
// a button that opens the portal in the browser.
class IdCardScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IdCardScreen)
public:
    explicit IdCardScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPage();
    void navigateToWebView();

    ScrollPage* m_page = nullptr;
};
