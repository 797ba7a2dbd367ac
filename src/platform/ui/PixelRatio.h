#pragma once

#include <QtGlobal>

// The pixel ratio to draw a picture for: `asked` when it is set (> 0), else the highest
// ratio of the application's screens, so a picture stays sharp on any of them.
qreal pixelRatioFor(qreal asked);
