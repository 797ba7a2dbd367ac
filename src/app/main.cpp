#include "app/CommandLine.h"
#include "app/HomeWiring.h"
#include "app/NoticeCheckCommand.h"
#include "app/NoticeWatch.h"
#include "app/RestartTriggers.h"
#include "app/SingleInstance.h"
#include "app/SplashScreen.h"
#include "app/TavrinApp.h"
#include "app/WindowActivation.h"
#include "cloud/FirebaseAuth.h"
#include "documents/DownloadService.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    const CommandLine commandLine = CommandLine::parse(argc, argv);
    if (commandLine.action() == CommandLine::Action::CheckNotices)
        return runNoticeCheckCommand(argc, argv, commandLine.onlyWhenDue());
    if (commandLine.action() != CommandLine::Action::Start)
        return commandLine.answer();

    QApplication app(argc, argv);
    Settings::load();
    TavrinApp::configure(app);
    const auto instance = SingleInstance::forThisUser();
    if (!instance->claim())
        return instance->handOverToRunning(commandLine.noticeList(), commandLine.noticeEntry());
    // The backend needs no start-up round trip: it reads its project from the settings.
    FirebaseAuth::instance();
    // What a download cut off by the end of the last run left; no other Tavrin writes there now.
    DownloadService::removeLeftoverPartials();

    wireHomeTargets();
    indexDownloadsAsTheyArrive();
    restartOnAccountChanges();
    TavrinApp window([] { return new SplashScreen; });

    // Start-up measurement: report the first painted frame and quit.
    if (qEnvironmentVariableIsSet("TAVRIN_EXIT_AFTER_FIRST_FRAME")) {
        QObject::connect(&window, &TavrinApp::firstFramePainted, &app, [&] {
            fprintf(stdout, "first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            fflush(stdout);
            QTimer::singleShot(0, &app, &QApplication::quit);
        });
    }
    NoticeWatch notices(window);
    notices.start();
    if (const std::optional<NoticeList> list = noticeListNamed(commandLine.noticeList()))
        notices.show(*list, commandLine.noticeEntry());
    QObject::connect(instance.get(), &SingleInstance::activationRequested, &window,
                     [&window, &notices](const QString& listName, const QString& entry) {
                         bringToFront(window);
                         if (const std::optional<NoticeList> list = noticeListNamed(listName))
                             notices.show(*list, entry);
                     });
    // Later starts wait for the socket, so opening it need not hold up the first frame. A window
    // that starts minimised may paint late, hence the limit.
    QObject::connect(&window, &TavrinApp::firstFramePainted, instance.get(), &SingleInstance::listen,
                     Qt::QueuedConnection);
    QTimer::singleShot(1000, instance.get(), &SingleInstance::listen);
    window.show();
    return app.exec();
}
