#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Pictures from the compiled-in assets, scaled once for the screen's pixel density so they stay sharp at
// 200 % scaling.
namespace Picture {

// `resource` (":/assets/…") fitted into `size` logical pixels at `devicePixelRatio` (0 = the
// application's highest screen ratio), aspect kept.
QPixmap scaled(const QString& resource, QSize size, qreal devicePixelRatio = 0);

} // namespace Picture
