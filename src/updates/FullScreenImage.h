#pragma once

#include "platform/ui/Screen.h"

class NetworkImage;

// A post's picture alone on black, fitted whole; a close button returns to the post.
class FullScreenImage final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FullScreenImage)
public:
    explicit FullScreenImage(const QString& imageUrl, QWidget* parent = nullptr);

    QString imageUrl() const { return m_imageUrl; }
    NetworkImage* image() const { return m_image; }

private:
    QString m_imageUrl;
    NetworkImage* m_image;
};
