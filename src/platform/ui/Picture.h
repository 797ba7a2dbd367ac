#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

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

// The picture kept under `key` (in QPixmapCache), made by `make()` the first time it is asked for:
// for what many widgets draw alike, such as a list's cards, icons and shadows.
QPixmap cached(const QString& key, const std::function<QPixmap()>& make);

// A transparent picture `size` logical pixels large at `ratio`, drawn by `paint` with antialiasing.
QPixmap drawn(QSize size, qreal ratio, const std::function<void(QPainter&)>& paint);

} // namespace Picture
