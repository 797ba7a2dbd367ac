#pragma once

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "cloud/FirebaseAuth.h"
#include "cloud/KeyFile.h"
#include "documents/PdfTextReader.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Shared start of the shell tests (header-only: each test is its own executable).

// Test-mode folders and the built-in settings. Nothing may leave the machine: the
// home banner's store goes to a closed loopback port.
inline void loadOfflineSettings() {
    QStandardPaths::setTestModeEnabled(true);
    Settings::load();
    Settings::setForTesting(QStringLiteral("codehost.asset_store"), QStringLiteral("http://127.0.0.1:9/store"));
}

// The window as a student first sees it, the home screen at the bottom of its stack, shown at `size`; null
// when it was not shown.
inline std::unique_ptr<TavrinApp> openWindowOnHome(QSize size) {
    auto window = std::make_unique<TavrinApp>([] { return new HomePage; });
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !qobject_cast<HomePage*>(window->navigator()->top()))
        return nullptr;
    return window;
}

// The first visible child of `root` of type T named `name` (any name when empty), waited for up to ten seconds;
// null when none shows.
template <typename T = QWidget> T* waitForVisible(QWidget& root, const QString& name = {}) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const QList<T*> all = root.findChildren<T*>(name);
            for (T* widget : all)
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            return false;
        },
        10000);
    return found;
}

// The sample backend (a loopback stand-in for every service) as a process of the test's own. Needs
// TAVRIN_SAMPLE_BACKEND (the backend's binary, set by tests/app/extra.cmake).
class SampleBackendProcess final {
    Q_DISABLE_COPY_MOVE(SampleBackendProcess)
public:
    SampleBackendProcess() = default;
    ~SampleBackendProcess() { stop(); }

    // Starts it, with `arguments` beside the settings file it writes into `folder`; that file's path once the
    // backend listens, or empty when it did not come up.
    QString start(const QString& folder, const QStringList& arguments = {}) {
        const QString settings = folder + QStringLiteral("/settings.ini");
        m_process.setProgram(QStringLiteral(TAVRIN_SAMPLE_BACKEND));
        m_process.setArguments(QStringList{QStringLiteral("--write-settings"), settings} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return {};
        QString started;
        const bool listening = QTest::qWaitFor(
            [&] {
                m_process.waitForReadyRead(50);
                started += QString::fromUtf8(m_process.readAllStandardOutput());
                return started.contains(QLatin1String("listening on")) && started.contains(QLatin1Char('\n'));
            },
            30000);
        if (!listening)
            return {};
        const qsizetype at = started.indexOf(QLatin1String("listening on "));
        m_port = QUrl(started.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed()).port();
        return settings;
    }

    // Stops it and starts it again on the port it had, so the app finds it where it was.
    bool restart(const QString& folder) {
        stop();
        return m_port > 0 && !start(folder, {QStringLiteral("--port"), QString::number(m_port)}).isEmpty();
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// The whole application on the sample backend (a loopback stand-in for every service), as a student starts
// it: the real window with the home screen at the bottom of its stack and every home target wired.
// Its documents, temporary and data folders are its own.
class SampleApp final {
    Q_DISABLE_COPY_MOVE(SampleApp)
public:
    SampleApp() = default;
    ~SampleApp() {
        m_window.reset();
        m_backend.stop();
    }

    // Starts the backend, reads the settings file it writes and opens the window; false (with a test failure
    // recorded) when any of it does not come up.
    bool start(QSize size = QSize(1280, 800)) {
        if (!m_state.isValid())
            return false;
        const QString settings = m_backend.start(m_state.path());
        if (settings.isEmpty())
            return false;

        // Folders of its own: what other tests leave in the user's documents must not show here.
        QStandardPaths::setTestModeEnabled(true);
        for (const auto& [folder, set] :
             {std::pair{"documents", &Paths::setDocumentsDirForTesting},
              std::pair{"temp", &Paths::setTempDirForTesting}, std::pair{"data", &Paths::setDataDirForTesting}}) {
            const QString path = m_state.filePath(QString::fromLatin1(folder));
            QDir().mkpath(path);
            set(path);
        }
        // The PDF helper lives beside the program, not beside the tests (TAVRIN_PDFTEXT: tests/app/extra.cmake).
        PdfTextReader::setProgram(QStringLiteral(TAVRIN_PDFTEXT));
        qputenv("TAVRIN_SETTINGS", settings.toUtf8());
        Settings::load();
        TavrinApp::configure(*qApp);
        FirebaseAuth::instance();
        wireHomeTargets();
        if (!loadKeyFile())
            return false;

        m_window = openWindowOnHome(size);
        if (!m_window)
            return false;
        m_home = qobject_cast<HomePage*>(navigator()->top());
        return true;
    }

    TavrinApp& window() { return *m_window; }
    HomePage& home() { return *m_home; }
    Navigator* navigator() const { return m_window->navigator(); }
    // The folder that holds the app's own documents, temporary and data folders.
    QString stateDir() const { return m_state.path(); }

    // Every service goes away at once, as when the connection drops.
    void stopBackend() { m_backend.stop(); }
    // The services come back on the address the app already knows. The backend makes its keys anew at
    // every start, so the key file is read again, as the next start of the app would.
    bool restartBackend() { return m_backend.restart(m_state.path()) && loadKeyFile(); }

    // The first visible widget of that object name under `root` (the window by default), or null.
    QWidget* visibleChild(const QString& objectName, QWidget* root = nullptr) const {
        const QList<QWidget*> all = (root ? root : m_window.get())->findChildren<QWidget*>(objectName);
        for (QWidget* widget : all)
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // The sample backend's address, from the university site it serves under "/university".
    static QString base() {
        QString site = Settings::value(QStringLiteral("university.website"));
        site.chop(QStringLiteral("/university").size());
        return site;
    }

    // The title of the screen a student sees: the top screen's, or on the home screen the shown destination's.
    QString shownTitle() const {
        Screen* top = navigator()->top();
        if (top == m_home)
            if (auto* destination = qobject_cast<Screen*>(m_home->currentDestination()))
                return destination->accessibleName();
        return top ? top->accessibleName() : QString();
    }

    // Clicks a control by its object name, wherever it is in the window (the first visible one).
    bool click(const QString& objectName) {
        const QList<QWidget*> found = m_window->findChildren<QWidget*>(objectName);
        for (QWidget* target : found) {
            if (!target->isVisible() || !target->isEnabled())
                continue;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            return true;
        }
        return false;
    }

    // A destination chosen on the rail or the bottom bar, as a student does.
    void destination(int index) { m_home->setSelectedIndex(index); }

    // Waits until no spinner shows (some screens keep one by design, so the wait is capped).
    void settle(int limitMs = 8000) {
        QTest::qWait(150);
        (void)QTest::qWaitFor(
            [this] {
                const QList<QWidget*> all = m_window->findChildren<QWidget*>();
                for (QWidget* widget : all) {
                    const QString name = widget->objectName();
                    if ((name == QLatin1String("spinner") || name == QLatin1String("loadingView") ||
                         name == QLatin1String("startAnimation") || name == QLatin1String("replyWaitingAnimation")) &&
                        widget->isVisible())
                        return false;
                }
                return true;
            },
            limitMs);
        QTest::qWait(300);
    }

    // Back to the home screen with nothing open over it.
    void reset() {
        for (int i = 0; i < 10 && navigator()->topOverlay(); ++i) {
            if (auto* overlay = qobject_cast<Overlay*>(navigator()->topOverlay()))
                overlay->close();
            QTest::qWait(350);
        }
        while (navigator()->depth() > 1)
            navigator()->pop();
        m_home->setSelectedIndex(0);
        QTest::qWait(200);
    }

private:
    // What the splash screen does first: the key file into EnvVariables.
    static bool loadKeyFile() {
        bool keysRead = false;
        QObject context;
        downloadAndLoadEnvFile(&context, [&keysRead] { keysRead = true; });
        return QTest::qWaitFor([&] { return keysRead; }, 15000);
    }

    QTemporaryDir m_state;
    SampleBackendProcess m_backend;
    std::unique_ptr<TavrinApp> m_window;
    HomePage* m_home = nullptr;
};
