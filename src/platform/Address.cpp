/*
 * Builds and checks web addresses: it joins a base and a path, spots PDF names, and accepts only
 * http and https addresses that have a host.
 */
#include "platform/Address.h"

#include <QUrl>

QString joinAddress(const QString& base, const QString& path) {
    if (path.isEmpty())
        return base;
    QString joined = base;
    // All trailing slashes are removed, so "a//" and "/b" join to "a/b".
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    if (!path.startsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined + path;
}

bool isPdfAddress(const QString& address) {
    return address.toLower().endsWith(QLatin1String(".pdf"));
}

bool isWebAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isWebAddress(const QString& address) {
    return isWebAddress(QUrl(address));
}
