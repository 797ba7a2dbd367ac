#pragma once

#include "platform/ui/Screen.h"
#include "updates/Post.h"

class QVBoxLayout;

// One community post in full: picture, title, date, text and link. Shows only
// what it was opened with; reads and writes nothing in the cloud store.
class PostDetailScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PostDetailScreen)
public:
    explicit PostDetailScreen(const Post& post, QWidget* parent = nullptr);

    const Post& post() const { return m_post; }

private:
    QWidget* buildPostImage(const QVariantMap& fields);
    QVBoxLayout* buildPostText(QWidget* page);
    void openLink(const QString& address);

    Post m_post;
};
