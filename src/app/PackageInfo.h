#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The program's package information (its version string), delivered
// asynchronously like every platform answer; `done` runs only while `context` lives.
class PackageInfo final {
public:
    using Done = std::function<void(const QString& version)>;
    using Source = std::function<void(QObject* context, Done done)>;

    static void fetchVersion(QObject* context, Done done);
    // Names the program to Qt, which derives its data and configuration folders from the names; every way
    // the program runs (the window, the notice check) calls it first.
    static void nameTheApplication();

    // Tests replace the source (e.g. with one that never answers); an empty one restores the default.
    static void setSourceForTesting(Source source);
};
