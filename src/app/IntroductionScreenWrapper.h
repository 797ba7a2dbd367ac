#pragma once

#include "platform/ui/Screen.h"

#include <QList>

class Button;
class IconButton;
class IntroPager;
class PageDots;

// The three introduction pages of a first run. "Get Started" records that the
// pages were seen ("isFirstLaunch" false) and hands over to the home screen.
class IntroductionScreenWrapper final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntroductionScreenWrapper)
public:
    explicit IntroductionScreenWrapper(QWidget* parent = nullptr);

    static constexpr int pageCount = 3;
    static constexpr int moveMs = 350;

    int currentPage() const;
    // Whether a page move is running (the arrow and "Get Started" wait for it).
    bool isMoving() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildControls();
    void next();
    void skip();
    void getStarted();
    void updateControls(int page);

    IntroPager* m_pager;
    Button* m_skip;
    PageDots* m_dots;
    IconButton* m_next;
    Button* m_getStarted;
};
