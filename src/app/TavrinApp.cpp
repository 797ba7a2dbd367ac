#include "app/TavrinApp.h"

#include "app/AppRestarter.h"
#include "app/PackageInfo.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Theme.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// About 1100 x 760 where the screen has room; down to the narrow layout's 360 x 560.
constexpr QSize comfortableSize(1100, 760);
constexpr QSize narrowMinimum(360, 560);

// What a screen with that much room leaves for the window: a tenth goes to its frame and a little
// desktop around it.
QSize fitted(QSize wanted, QSize available) {
    return wanted.boundedTo(available * 0.9);
}
} // namespace

void TavrinApp::configure(QApplication& app) {
    PackageInfo::nameTheApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrin"));
    QApplication::setDesktopFileName(QStringLiteral("tavrin"));
    // English (United States) only: month names and AM/PM marks in every date.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Theme::apply(app);
}

TavrinApp::TavrinApp(ScreenFactory firstScreen, QWidget* parent)
    : QWidget(parent)
    , m_firstScreen(std::move(firstScreen))
    , m_layout(new QVBoxLayout(this)) {
    setWindowTitle(QStringLiteral("Tavrin"));
    setObjectName(QStringLiteral("tavrinWindow"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    resize(comfortableSize);
    setMinimumSize(narrowMinimum);

    connect(&AppRestarter::instance(), &AppRestarter::generationRequested, this, &TavrinApp::startGeneration);
    startGeneration(AppRestarter::instance().generation());
}

void TavrinApp::showEvent(QShowEvent* event) {
    if (!m_fitted && !isMaximized() && !isFullScreen()) {
        m_fitted = true;
        if (const QScreen* on = screen()) {
            const QSize available = on->availableGeometry().size();
            setMinimumSize(fitted(narrowMinimum, available));
            // A size chosen before the window was shown (a test, a tour) stays.
            if (size() == comfortableSize)
                resize(fitted(comfortableSize, available));
        }
    }
    QWidget::showEvent(event);
}

void TavrinApp::startGeneration(int generation) {
    // Deleting the old navigator closes every screen, dialog and sheet it holds.
    delete m_navigator;
    m_navigator = new Navigator(this);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_layout->addWidget(m_navigator);
    m_navigator->pushNew(m_firstScreen);
    m_navigator->setFocus();
    Q_EMIT generationStarted(generation);
}

void TavrinApp::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &TavrinApp::loadWhatTheFirstFrameLeftOut);
        Q_EMIT firstFramePainted();
    }
}

void TavrinApp::loadWhatTheFirstFrameLeftOut() {
    // The window manager takes the icon a moment later. Through the pixmap cache, so the splash
    // screen's icon is the same decode.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/assets/app_icon.png"))));
    // Every screen after the splash draws icons; loading the font (and with it the font database)
    // now keeps that off their first frames.
    Icon::fontFamily();
}
