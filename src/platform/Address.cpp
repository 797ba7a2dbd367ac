#include "platform/Address.h"

QString joinAddress(const QString& base, const QString& path) {
    if (path.isEmpty())
        return base;
    QString joined = base;
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    if (!path.startsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined + path;
}

bool isPdfAddress(const QString& address) {
    return address.toLower().endsWith(QLatin1String(".pdf"));
}
