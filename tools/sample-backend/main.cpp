// tavrin-sample-backend: serves sample content for everything the app talks to, on 127.0.0.1.
//
//   tavrin-sample-backend [--port N] [--write-settings PATH] [--write-secrets PATH]
//                         [--auth-emulator http://127.0.0.1:PORT]
//
// --port 0 (the default) takes a free port. The settings file points the app at this process;
// start the app with TAVRIN_SETTINGS=PATH. --write-secrets writes the key file's values, one a
// line, so that a check can look for them where they must never show. The line "listening on http://127.0.0.1:PORT" on
// standard output says the backend is ready.

#include "SampleBackend.h"

#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace {

// Written next to its final name and moved, so a reader never sees half a file.
bool writeWhole(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    std::ofstream file(partial, std::ios::trunc);
    file << text;
    file.close();
    return file && std::rename(partial.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Drawing the sample PDFs and pictures needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    SampleBackend::Options options;
    std::string settingsPath;
    std::string secretsPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--write-settings" && hasValue) {
            settingsPath = argv[++i];
        } else if (arg == "--write-secrets" && hasValue) {
            secretsPath = argv[++i];
        } else if (arg == "--auth-emulator" && hasValue) {
            options.authEmulator = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--write-settings PATH] [--write-secrets PATH] "
                         "[--auth-emulator http://127.0.0.1:PORT]\n",
                         argv[0]);
            return 2;
        }
    }

    SampleBackend backend(options);
    if (!backend.bind()) {
        std::fprintf(stderr, "tavrin-sample-backend: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    for (const auto& [path, text] :
         {std::pair{settingsPath, backend.settingsIni()}, std::pair{secretsPath, backend.keyFileValues()}}) {
        if (!path.empty() && !writeWhole(path, text)) {
            std::fprintf(stderr, "tavrin-sample-backend: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("listening on %s\n", backend.baseUrl().c_str());
    std::fflush(stdout);
    backend.run();
    return 0;
}
