/*
 * Checks the post detail screen once it is pushed on a navigator: what it shows for a post with or
 * without a title, date, link and picture, how its link goes through the platform launcher, and
 * how its picture opens full screen. Each test gets a fresh loopback server serving one small PNG
 * at /pic.png, a fake platform that records or refuses launches, and a shown 480 by 800 navigator,
 * and cleanup tears them down in reverse. Pictures load asynchronously, so their states are polled
 * with QTRY macros rather than checked once.
 */
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkImage.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "support/Fakes.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "updates/FullScreenImage.h"
#include "updates/PostDetailScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

namespace {

// Encodes a 40 by 20 solid image as PNG in memory, so the picture route needs no file on disk.
std::string pngBytes() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

class TestPostDetailScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void postWithoutPictureTitleOrLink();
    void linkOpensInTheBrowser();
    void refusedLinkIsLoggedOnly();
    void pictureOpensFullScreen();
    void missingPictureShowsTheErrorIcon();

private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Navigator> m_navigator;
};

void TestPostDetailScreen::initTestCase() {
    // Test mode moves the standard locations away from the user's own folders for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(*qApp);
}

void TestPostDetailScreen::init() {
    m_server = std::make_unique<LoopbackServer>();
    const std::string png = pngBytes();
    // Registered before start; any other path, such as /missing.png, has no handler and so fails.
    m_server->http().Get("/pic.png",
                         [png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    m_server->start();
    m_platform = std::make_unique<FakePlatform>();
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(480, 800);
    m_navigator->show();
}

void TestPostDetailScreen::cleanup() {
    // Destroying the navigator first takes the pushed screens down before the fake platform and
    // the server their pictures load from.
    m_navigator.reset();
    m_platform.reset();
    m_server.reset();
}

void TestPostDetailScreen::postWithoutPictureTitleOrLink() {
    // Without a title the bar falls back to a fixed heading and the title label stays empty;
    // without a timestamp the date reads as not available; an empty url and imageUrl leave no link
    // and no network picture, only the fallback widget.
    auto* screen = new PostDetailScreen(Post{QStringLiteral("A"),
                                             {{QStringLiteral("description"), QStringLiteral("Body text")},
                                              {QStringLiteral("url"), QString()},
                                              {QStringLiteral("imageUrl"), QString()}}});
    m_navigator->push(screen);
    QCOMPARE(screen->findChild<TitleBar*>()->title(), QStringLiteral("Post Detail"));
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("postTitle"))->text(), QString());
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("postDate"))->text(), QStringLiteral("Date not available"));
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("postDescription"))->text(), QStringLiteral("Body text"));
    QVERIFY(screen->findChild<QWidget*>(QStringLiteral("postPictureFallback")));
    QVERIFY(!screen->findChild<NetworkImage*>());
    QVERIFY(!screen->findChild<IconButton*>(QStringLiteral("fullScreenButton")));
    QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("postLink")));
}

void TestPostDetailScreen::linkOpensInTheBrowser() {
    // The time is built in local time and stored as UTC, so the expected label holds in any time
    // zone: the screen shows it back in local time, 15:07 as 3:07 PM.
    const QDateTime local(QDate(2025, 1, 5), QTime(15, 7), Qt::LocalTime);
    auto* screen = new PostDetailScreen(Post{QStringLiteral("A"),
                                             {{QStringLiteral("title"), QStringLiteral("Exam form")},
                                              {QStringLiteral("url"), QStringLiteral("https://exam.darnu.example/f")},
                                              {QStringLiteral("timestamp"), local.toUTC()}}});
    m_navigator->push(screen);
    QCOMPARE(screen->findChild<TitleBar*>()->title(), QStringLiteral("Exam form"));
    QCOMPARE(screen->findChild<Label*>(QStringLiteral("postDate"))->text(),
             QStringLiteral("January 5, 2025 - 3:07 PM"));
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("postLink")), Qt::LeftButton);
    // The fake launcher records each external launch; exactly one, the post's own link, is
    // expected.
    QCOMPARE(m_platform->launcher().launchedExternal,
             QList<QUrl>{QUrl(QStringLiteral("https://exam.darnu.example/f"))});
}

void TestPostDetailScreen::refusedLinkIsLoggedOnly() {
    // From here every launch the fake makes reports failure.
    m_platform->launcher().launchSucceeds = false;
    auto* screen = new PostDetailScreen(
        Post{QStringLiteral("A"), {{QStringLiteral("url"), QStringLiteral("https://exam.darnu.example/f")}}});
    m_navigator->push(screen);
    LogCapture log;
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("postLink")), Qt::LeftButton);
    // A refused launch ends in the log only: both the generic failure prefix and the message
    // naming the address appear, and the detail screen stays on top.
    QVERIFY(log.contains(QStringLiteral("Uncaught failure: ")));
    QVERIFY(log.contains(QStringLiteral("Could not launch https://exam.darnu.example/f")));
    QCOMPARE(m_navigator->top(), screen);
}

void TestPostDetailScreen::pictureOpensFullScreen() {
    const QString address = m_server->url(QStringLiteral("/pic.png")).toString();
    auto* screen = new PostDetailScreen(Post{
        QStringLiteral("A"), {{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("imageUrl"), address}}});
    m_navigator->push(screen);
    auto* picture = screen->findChild<NetworkImage*>(QStringLiteral("postPicture"));
    QVERIFY(picture);
    // The full-screen button is only pressed once the picture has loaded from the loopback server.
    QTRY_COMPARE(picture->state(), NetworkImage::State::Ready);
    screen->findChild<IconButton*>(QStringLiteral("fullScreenButton"))->click();
    // The button pushes a full-screen viewer of the same address, which loads the image through
    // its own NetworkImage.
    auto* full = qobject_cast<FullScreenImage*>(m_navigator->top());
    QVERIFY(full);
    QCOMPARE(full->imageUrl(), address);
    QTRY_COMPARE(full->image()->state(), NetworkImage::State::Ready);
    full->findChild<IconButton*>(QStringLiteral("closeImageButton"))->click();
    // Closing pops the viewer; the return of the detail screen is polled for rather than expected
    // at once.
    QTRY_COMPARE(m_navigator->top(), screen);
}

void TestPostDetailScreen::missingPictureShowsTheErrorIcon() {
    const QString missing = m_server->url(QStringLiteral("/missing.png")).toString();
    auto* detail = new PostDetailScreen(Post{QStringLiteral("A"), {{QStringLiteral("imageUrl"), missing}}});
    m_navigator->push(detail);
    auto* picture = detail->findChild<NetworkImage*>(QStringLiteral("postPicture"));
    // The server has no route for this path, so the load ends in the failed state.
    QTRY_COMPARE(picture->state(), NetworkImage::State::Failed);
    // The application icon stands in on the detail screen.
    QVERIFY(picture->findChild<QWidget*>(QStringLiteral("postPictureFallback")));

    // A full-screen viewer pushed on its own with the same missing address also settles in the
    // failed state.
    auto* full = new FullScreenImage(missing);
    m_navigator->push(full);
    QTRY_COMPARE(full->image()->state(), NetworkImage::State::Failed);
}

// QTEST_MAIN builds a QApplication, which the screens' widgets need.
QTEST_MAIN(TestPostDetailScreen)
#include "tst_PostDetailScreen.moc"
