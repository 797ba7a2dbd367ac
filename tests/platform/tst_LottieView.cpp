/*
 * Tests for LottieView that build .lottie archives on the fly with libzip from a JSON animation of
 * one coloured square, then load them into the view and check its frame count, size hint, rendered
 * pixels, signals and playback order. Each test writes its archive into its own QTemporaryDir, so
 * nothing outlives the test function. Rendering is judged by counting pixels close to red or blue
 * rather than by exact image comparison. Bad inputs are expected to fail to load, render a null
 * image, paint no red and log exactly one line with the load-failure prefix.
 */
#include "platform/ui/LottieView.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// One shape layer: a square of `color` ("r,g,b" in 0..1) filling most of a 100x100 canvas.
QByteArray squareAnimation(const char* color, int frames = 30, int rate = 30) {
    // An 80x80 square on the 100x100 canvas: rendered at 50x50 it covers about 40x40 = 1600
    // pixels, well above the 500 that the tests require; %2 sets both the composition's and the
    // layer's out point, so frames becomes the frame count.
    return QStringLiteral(R"({"v":"5.5.2","fr":%1,"ip":0,"op":%2,"w":100,"h":100,"layers":[{"ty":4,"ind":1,"ip":0,)"
                          R"("op":%2,"st":0,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[50,50,0]},)"
                          R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"shapes":[{"ty":"rc",)"
                          R"("p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[80,80]},"r":{"a":0,"k":0}},{"ty":"fl",)"
                          R"("c":{"a":0,"k":[%3,1]},"o":{"a":0,"k":100}}]}]})")
        .arg(rate)
        .arg(frames)
        .arg(QLatin1String(color))
        .toUtf8();
}

// Red and blue are so far apart that countPixels, with its tolerance of 40 per channel, never
// takes one for the other.
const char* const red = "1,0,0";
const char* const blue = "0,0,1";

using Entries = QList<QPair<QString, QByteArray>>;

// Writes a ZIP (a .lottie) with the given entries, in order.
QString writeArchive(const QString& path, const Entries& entries) {
    int error = 0;
    // ZIP_TRUNCATE replaces any file already at path; an empty return makes the caller's QVERIFY
    // fail.
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    // The structured binding takes each pair by reference, so the buffers given to libzip point
    // into entries, which the caller keeps alive until this function returns.
    for (const auto& [name, bytes] : entries) {
        // libzip copies nothing until zip_close; the bytes must outlive it.
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), bytes.size(), 0);
        zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // zip_close is where the archive is written to disk, so the path is returned only if that
    // write succeeds.
    return zip_close(zip) == 0 ? path : QString();
}

// Counts pixels that are mostly opaque (alpha above 200) and within 40 of wanted on every channel,
// so blended edges and other colours are left out.
int countPixels(const QImage& image, QRgb wanted) {
    int count = 0;
    // Converting first lets pixel() read a single format, whatever format the rendered image came
    // in.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (qAlpha(p) > 200 && qAbs(qRed(p) - qRed(wanted)) < 40 && qAbs(qGreen(p) - qGreen(wanted)) < 40 &&
                qAbs(qBlue(p) - qBlue(wanted)) < 40)
                ++count;
        }
    return count;
}

} // namespace

class TestLottieView final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every row should show only a red square; the rows differ in how that animation gets chosen.
    void loadsTheManifestAnimation_data() {
        QTest::addColumn<Entries>("entries");
        const QByteArray manifest = R"({"version":"1","animations":[{"id":"main","loop":true}]})";
        // Blue sorts first, so the manifest alone decides that red is shown.
        QTest::newRow("manifest names the animation")
            << Entries{{QStringLiteral("manifest.json"), manifest},
                       {QStringLiteral("animations/aaa.json"), squareAnimation(blue)},
                       {QStringLiteral("animations/main.json"), squareAnimation(red)}};
        // Without a manifest the first animation entry is expected, which here is first both in
        // archive order and by name.
        QTest::newRow("no manifest: first animation")
            << Entries{{QStringLiteral("animations/first.json"), squareAnimation(red)},
                       {QStringLiteral("animations/second.json"), squareAnimation(blue)}};
        // A manifest that names a missing entry, or that is not valid JSON, should fall back to
        // the only animation rather than fail the load.
        QTest::newRow("manifest names a missing entry")
            << Entries{{QStringLiteral("manifest.json"), R"({"animations":[{"id":"gone"}]})"},
                       {QStringLiteral("animations/only.json"), squareAnimation(red)}};
        QTest::newRow("manifest is not JSON") << Entries{
            {QStringLiteral("manifest.json"), "{oops"}, {QStringLiteral("animations/only.json"), squareAnimation(red)}};
    }
    void loadsTheManifestAnimation() {
        QFETCH(Entries, entries);
        QTemporaryDir dir;
        const QString path = writeArchive(dir.filePath(QStringLiteral("a.lottie")), entries);
        QVERIFY(!path.isEmpty());

        LottieView view;
        view.resize(50, 50);
        QVERIFY(view.load(path));
        // 30 is squareAnimation's default frame count, and the size hint is the 100x100 canvas,
        // not the 50x50 widget.
        QCOMPARE(view.frameCount(), 30);
        QCOMPARE(view.sizeHint(), QSize(100, 100));

        const QImage frame = view.renderFrame(0, QSize(50, 50));
        QVERIFY(countPixels(frame, qRgb(255, 0, 0)) > 500);
        // Zero blue shows that the blue animation was not drawn at all, neither instead of red nor
        // on top of it.
        QCOMPARE(countPixels(frame, qRgb(0, 0, 255)), 0);
        // The widget shows the same, scaled to its own size.
        QVERIFY(countPixels(view.grab().toImage(), qRgb(255, 0, 0)) > 500);
    }

    // content is used only when entries is empty; in that case the raw bytes are written as the
    // file instead of an archive.
    void badFilesPaintNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Entries>("entries");
        // The bytes begin with the ZIP local-header signature but hold no archive after it.
        QTest::newRow("random bytes") << QByteArray("PK\x03\x04 this is not really a zip", 30) << Entries{};
        QTest::newRow("archive without animation")
            << QByteArray() << Entries{{QStringLiteral("manifest.json"), R"({"animations":[]})"}};
        QTest::newRow("animation is not Lottie")
            << QByteArray() << Entries{{QStringLiteral("animations/x.json"), "{\"hello\": 1}"}};
        // The first 120 bytes of the JSON cannot be parsed.
        QTest::newRow("animation is cut short")
            << QByteArray() << Entries{{QStringLiteral("animations/x.json"), squareAnimation(red).left(120)}};
    }
    void badFilesPaintNothing() {
        QFETCH(QByteArray, content);
        QFETCH(Entries, entries);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("bad.lottie"));
        if (entries.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        } else {
            QVERIFY(!writeArchive(path, entries).isEmpty());
        }

        // LogCapture collects messages while it is in scope; exactly one failure line is expected,
        // so play() and grab() on a view that failed must not log again.
        LogCapture log;
        LottieView view;
        view.resize(50, 50);
        view.show();
        QVERIFY(!view.load(path));
        // play() on a view that failed to load must leave it unloaded and painting nothing.
        view.play();
        QVERIFY(!view.isLoaded());
        QVERIFY(view.renderFrame(0, QSize(50, 50)).isNull());
        QCOMPARE(countPixels(view.grab().toImage(), qRgb(255, 0, 0)), 0);
        QCOMPARE(log.startingWith(QStringLiteral("Could not load animation ")).size(), 1);
    }

    void deferredSourceLoadsAndPlays() {
        QTemporaryDir dir;
        const QString path = writeArchive(dir.filePath(QStringLiteral("a.lottie")),
                                          {{QStringLiteral("animations/a.json"), squareAnimation(red)}});
        LottieView view;
        view.show();
        QSignalSpy loaded(&view, &LottieView::loaded);
        // setSource is expected to load on a later turn of the event loop and to start playing by
        // itself once loaded is emitted.
        view.setSource(path);
        QVERIFY(!view.isLoaded()); // nothing happens before the event loop turns
        // wait runs the event loop until loaded fires or the default five seconds pass.
        QVERIFY(loaded.wait());
        QVERIFY(view.isPlaying());
    }

    void playModes_data() {
        QTest::addColumn<LottieView::Mode>("mode");
        QTest::addColumn<QList<int>>("expected");
        // The sequences start at 1, the frame after the one shown when play is called; Loop wraps
        // from 3 to 0, and Bounce turns back at 3 and again at 0.
        QTest::newRow("loop") << LottieView::Mode::Loop << QList<int>{1, 2, 3, 0, 1, 2, 3, 0};
        QTest::newRow("forward-backward") << LottieView::Mode::Bounce << QList<int>{1, 2, 3, 2, 1, 0, 1, 2};
    }
    void playModes() {
        QFETCH(LottieView::Mode, mode);
        QFETCH(QList<int>, expected);
        QTemporaryDir dir;
        // Four frames at 120 per second: a whole run of the test takes well under a second.
        const QString path = writeArchive(dir.filePath(QStringLiteral("a.lottie")),
                                          {{QStringLiteral("animations/a.json"), squareAnimation(red, 4, 120)}});
        LottieView view;
        view.resize(20, 20);
        view.show();
        QVERIFY(view.load(path));
        QCOMPARE(view.frameCount(), 4);
        view.setMode(mode);
        QList<int> frames;
        // Calling stop() inside the eighth signal keeps further frames from being appended before
        // the comparison.
        connect(&view, &LottieView::frameChanged, this, [&frames, &view](int frame) {
            frames.append(frame);
            if (frames.size() == 8)
                view.stop();
        });
        view.play();
        QTRY_COMPARE(frames.size(), 8);
        QCOMPARE(frames, expected);
    }

    // At 120 frames per second, 100 ms would bring about 12 frames, yet none may arrive until the
    // widget is shown.
    void hiddenViewDoesNotTick() {
        QTemporaryDir dir;
        const QString path = writeArchive(dir.filePath(QStringLiteral("a.lottie")),
                                          {{QStringLiteral("animations/a.json"), squareAnimation(red, 4, 120)}});
        LottieView view;
        QVERIFY(view.load(path));
        QSignalSpy frames(&view, &LottieView::frameChanged);
        view.play();
        QVERIFY(!frames.wait(100));
        view.show();
        QVERIFY(frames.wait());
    }
};

QTEST_MAIN(TestLottieView)
#include "tst_LottieView.moc"
