#pragma once

#include "app/HomePage.h"
#include "app/HomeWiring.h"
#include "app/TavrinApp.h"
#include "cloud/FirebaseAuth.h"
#include "cloud/KeyFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// The whole app against the sample backend (a loopback stand-in for every service), as a student
// meets it: the key file loaded, the window open on the home screen. The backend can be stopped and
// started again on the same port, to take the services away in the middle of a visit.
// Header-only: each test is its own executable; needs TAVRIN_SAMPLE_BACKEND (the backend's path).
class SampleBackendApp final {
public:
    SampleBackendApp() = default;
    Q_DISABLE_COPY_MOVE(SampleBackendApp)

    ~SampleBackendApp() {
        m_window.reset();
        stopBackend();
    }

    // Starts the backend, points the settings at it and opens the window on the home screen.
    bool start(QSize size = QSize(1280, 800)) {
        if (!m_state.isValid())
            return false;
        const QString settings = m_state.filePath(QStringLiteral("settings.ini"));
        if (!launch({QStringLiteral("--write-settings"), settings}))
            return false;
        // Test mode leaves the documents folder where it is: every folder the app writes goes here instead.
        QStandardPaths::setTestModeEnabled(true);
        for (const auto& [folder, set] : {std::pair{QStringLiteral("documents"), &Paths::setDocumentsDirForTesting},
                                          std::pair{QStringLiteral("data"), &Paths::setDataDirForTesting},
                                          std::pair{QStringLiteral("tmp"), &Paths::setTempDirForTesting}}) {
            if (!QDir(m_state.path()).mkpath(folder))
                return false;
            set(m_state.filePath(folder));
        }
        qputenv("TAVRIN_SETTINGS", settings.toUtf8());
        Settings::load();
        TavrinApp::configure(*qApp);
        FirebaseAuth::instance();
        wireHomeTargets();
        if (!loadKeyFile())
            return false;

        m_window = std::make_unique<TavrinApp>([] { return new HomePage; });
        m_window->resize(size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        m_home = qobject_cast<HomePage*>(navigator()->top());
        return m_home != nullptr;
    }

    // Every service goes away at once, as when the connection drops.
    void stopBackend() {
        if (m_backend.state() == QProcess::NotRunning)
            return;
        m_backend.kill();
        m_backend.waitForFinished(5000);
    }

    // The services come back on the address the app already knows. The backend makes its keys anew
    // at every start, so they are read again, as the next start of the app would.
    bool restartBackend() {
        stopBackend();
        return launch({QStringLiteral("--port"), QString::number(m_port)}) && loadKeyFile();
    }

    // The folder that holds the test's documents, data and temporary folders.
    QString stateDir() const { return m_state.path(); }
    TavrinApp& window() { return *m_window; }
    Navigator* navigator() { return m_window->navigator(); }
    HomePage* home() { return m_home; }
    Screen* top() { return navigator()->top(); }

    // Back to the home screen's Home destination with nothing open over it.
    void goHome() {
        for (int i = 0; i < 20 && (navigator()->depth() > 1 || navigator()->topOverlay()); ++i) {
            navigator()->back();
            QTest::qWait(350); // overlays close with a short animation
        }
        home()->setSelectedIndex(0);
        QTest::qWait(100);
    }

    // Clicks the visible control of that object name, wherever it is in the window.
    bool click(const QString& objectName) {
        QWidget* target = visibleChild(objectName);
        if (!target || !target->isEnabled())
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        return true;
    }

    // The first visible widget of that object name under `root` (the window by default).
    QWidget* visibleChild(const QString& objectName, QWidget* root = nullptr) {
        const QList<QWidget*> all = (root ? root : m_window.get())->findChildren<QWidget*>(objectName);
        for (QWidget* widget : all)
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

private:
    // The key file, as the splash screen loads it before the home screen.
    static bool loadKeyFile() {
        QObject context;
        bool loaded = false;
        downloadAndLoadEnvFile(&context, [&loaded] { loaded = true; });
        return QTest::qWaitFor([&loaded] { return loaded; }, 15000);
    }

    bool launch(const QStringList& arguments) {
        m_backend.setProgram(QStringLiteral(TAVRIN_SAMPLE_BACKEND));
        m_backend.setArguments(arguments);
        m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_backend.start();
        if (!m_backend.waitForStarted(10000))
            return false;
        QString said;
        const bool ready = QTest::qWaitFor(
            [&] {
                m_backend.waitForReadyRead(50);
                said += QString::fromUtf8(m_backend.readAllStandardOutput());
                return said.contains(QLatin1Char('\n'));
            },
            30000);
        const qsizetype at = said.indexOf(QLatin1String("listening on "));
        if (!ready || at < 0)
            return false;
        m_port = QUrl(said.mid(at + 13).trimmed()).port();
        return m_port > 0;
    }

    QTemporaryDir m_state;
    QProcess m_backend;
    int m_port = 0;
    std::unique_ptr<TavrinApp> m_window;
    HomePage* m_home = nullptr;
};
