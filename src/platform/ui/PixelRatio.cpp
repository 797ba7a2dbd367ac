/*
 * Resolves the ratio to draw at: a positive request as given, else the largest screen ratio, never
 * below 1.
 */
#include "platform/ui/PixelRatio.h"

#include <QGuiApplication>
#include <QScreen>

qreal pixelRatioFor(qreal asked) {
    if (asked > 0)
        return asked;
    qreal highest = 1;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        highest = qMax(highest, screen->devicePixelRatio());
    return highest;
}
