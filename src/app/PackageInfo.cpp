/*
 * Delivers the version string asynchronously from a replaceable source held in a function-local
 * static, and gives Qt the application's names.
 */
#include "app/PackageInfo.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

PackageInfo::Source& overrideSource() {
    static PackageInfo::Source source;
    return source;
}

} // namespace

void PackageInfo::fetchVersion(QObject* context, Done done) {
    // A non-empty test source takes over entirely, the default path included.
    if (overrideSource())
        return overrideSource()(context, std::move(done));
    // The zero-delay timer keeps even the default answer asynchronous; `context` bounds it.
    QTimer::singleShot(0, context, [done = std::move(done)] {
        QString version = QCoreApplication::applicationVersion();
        // Falls back to the build's constant when no application version has been set.
        done(version.isEmpty() ? QStringLiteral(TAVRIN_VERSION) : version);
    });
}

void PackageInfo::setSourceForTesting(Source source) {
    overrideSource() = std::move(source);
}

void PackageInfo::nameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIN_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}
