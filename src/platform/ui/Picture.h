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

// Decodes and scales the same picture on a worker, so that scaled() finds it ready: a screen
// asks for the pictures of its rows while their data is still on the way (decoding a large
// asset takes the UI thread about ten milliseconds).
void prefetch(const QString& resource, QSize size, qreal devicePixelRatio = 0);

} // namespace Picture
