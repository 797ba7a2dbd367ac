#include "app/SplashScreen.h"

#include "app/HomePage.h"
#include "app/IntroductionScreenWrapper.h"
#include "cloud/FirebaseAuth.h"
#include "cloud/FirebaseProject.h"
#include "cloud/KeyFile.h"
#include "platform/Preferences.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {

SplashScreen::Timing& timing() {
    static SplashScreen::Timing value;
    return value;
}

constexpr int iconHeight = 200;

} // namespace

void SplashScreen::setTimingForTesting(const Timing& value) {
    timing() = value;
}

SplashScreen::SplashScreen(QWidget* parent)
    : Screen(parent)
    , m_iconAnimation(new QVariantAnimation(this))
    , m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("splashScreen"));
    setAccessibleName(QStringLiteral("Tavrin"));

    // Ease in and out, the same cubic curve the icon uses on every platform.
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_iconAnimation->setStartValue(0.0);
    m_iconAnimation->setEndValue(1.0);
    m_iconAnimation->setEasingCurve(easeInOut);
    connect(m_iconAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_iconScale = value.toReal();
        update();
    });

    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_textOpacity = value.toReal();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_statusText.isEmpty())
            m_shownText.clear();
    });

    // Notifications need no permission on this desktop, so the permission step has nothing to ask.
    // The sequence starts at once rather than on first show, so a window that is
    // never shown (or shown late) still moves on.
    QTimer::singleShot(0, this, [this] {
        if (m_started)
            return;
        m_started = true;
        m_iconAnimation->setDuration(qMax(1, timing().iconMs));
        m_iconAnimation->start();
        navigateToNextScreen();
    });
}

SplashScreen::~SplashScreen() {
    m_iconAnimation->stop();
}

void SplashScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    update();
}

void SplashScreen::navigateToNextScreen() {
    // Every student gets an anonymous session without noticing: the relay of model requests and Telegram sends
    // takes its ID token. Nothing waits for it, and a relay request tries again when it failed (it is logged).
    if (FirebaseProject::isConfigured())
        FirebaseAuth::instance().signInAnonymously(this, [](const std::optional<CloudError>&) {});
    downloadAndLoadEnvFile(this, [this] {
        setStatusText(QStringLiteral("Connecting..."));
        QTimer::singleShot(timing().stepMs, this, [this] {
            setStatusText(QStringLiteral("Fetching..."));
            QTimer::singleShot(timing().stepMs, this, [this] {
                setStatusText(QString());
                openNextScreen();
            });
        });
    });
}

void SplashScreen::openNextScreen() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    const std::optional<bool> firstLaunch = Preferences::getBool(QStringLiteral("isFirstLaunch"));
    if (firstLaunch.value_or(true))
        navigator->replaceNew<IntroductionScreenWrapper>();
    else
        navigator->replaceNew<HomePage>();
}

void SplashScreen::setStatusText(const QString& text) {
    if (text == m_statusText)
        return;
    const bool wasEmpty = m_statusText.isEmpty();
    m_statusText = text;
    if (!text.isEmpty())
        m_shownText = text;
    setAccessibleDescription(text);
    if (wasEmpty != text.isEmpty()) {
        m_fade->stop();
        m_fade->setDuration(qMax(1, timing().fadeMs));
        m_fade->setStartValue(m_textOpacity);
        m_fade->setEndValue(text.isEmpty() ? 0.0 : 1.0);
        m_fade->start();
    }
    update();
    Q_EMIT statusTextChanged(text);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, Tokens::primaryPale);
    gradient.setColorAt(0.45, Tokens::primary);
    gradient.setColorAt(1, Tokens::primaryDark);
    p.fillRect(rect(), gradient);

    const QPointF centre(width() / 2.0, height() / 2.0 - 24);
    // Decoded when first drawn rather than with the screen: the icon only starts growing after the
    // first frame, which need not wait for it.
    if (m_iconScale > 0 && m_icon.isNull())
        m_icon.load(QStringLiteral(":/assets/app_icon.png"));
    if (!m_icon.isNull() && m_iconScale > 0) {
        const qreal h = iconHeight * m_iconScale;
        const qreal w = h * m_icon.width() / qMax(1, m_icon.height());
        p.drawPixmap(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), m_icon, m_icon.rect());
    }

    if (!m_shownText.isEmpty() && m_textOpacity > 0) {
        p.setOpacity(m_textOpacity);
        p.setFont(Theme::font(18, QFont::Bold));
        p.setPen(Tokens::textOnPrimary);
        const QRectF textRect(0, centre.y() + iconHeight / 2.0 + 24, width(), 32);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_shownText);
    }
}
