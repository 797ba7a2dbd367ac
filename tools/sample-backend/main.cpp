// tavrin-sample-backend: serves sample content for everything the app talks to, on 127.0.0.1.
//
//   tavrin-sample-backend [--port N] [--write-settings PATH] [--auth-emulator http://127.0.0.1:PORT]
//
// --port 0 (the default) takes a free port. The settings file points the app at this process;
// start the app with TAVRIN_SETTINGS=PATH. The line "listening on http://127.0.0.1:PORT" on
// standard output says the backend is ready.

#include "SampleBackend.h"

#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    // Drawing the sample PDFs and pictures needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    SampleBackend::Options options;
    std::string settingsPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--write-settings" && hasValue) {
            settingsPath = argv[++i];
        } else if (arg == "--auth-emulator" && hasValue) {
            options.authEmulator = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--write-settings PATH] [--auth-emulator http://127.0.0.1:PORT]\n",
                         argv[0]);
            return 2;
        }
    }

    SampleBackend backend(options);
    if (!backend.bind()) {
        std::fprintf(stderr, "tavrin-sample-backend: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    if (!settingsPath.empty()) {
        // Written next to its final name and moved, so a reader never sees half a file.
        const std::string partial = settingsPath + ".partial";
        std::ofstream file(partial, std::ios::trunc);
        file << backend.settingsIni();
        file.close();
        if (!file || std::rename(partial.c_str(), settingsPath.c_str()) != 0) {
            std::fprintf(stderr, "tavrin-sample-backend: cannot write %s\n", settingsPath.c_str());
            return 1;
        }
    }
    std::printf("listening on %s\n", backend.baseUrl().c_str());
    std::fflush(stdout);
    backend.run();
    return 0;
}
