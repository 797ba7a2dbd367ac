#pragma once

#include "cloud/CloudError.h"
#include "platform/ui/Screen.h"
#include "updates/Post.h"

#include <QList>
#include <QPointer>

class BottomSheet;
class Button;
class FloatingActionButton;
class IconButton;
class Label;
class NetworkErrorView;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QVBoxLayout;
class SearchField;

// The community notice board: posts from the "updates" collection, newest
// first, with search, copy and report for everyone, and a create/edit form for
// an administrator (an account whose ID token carries the claim admin: true;
// edit and delete on their own posts only).
class UpdatesScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdatesScreen)
public:
    explicit UpdatesScreen(QWidget* parent = nullptr);

    // Reads every post again and replaces both lists.
    void loadCachedPosts();
    // Shows the posts whose title or description contains `query`, ignoring case.
    void filterPosts(const QString& query);

    const QList<Post>& allPosts() const { return m_allPosts; }
    const QList<Post>& shownPosts() const { return m_shownPosts; }
    bool isFormVisible() const { return m_formVisible; }
    QString editingPostId() const { return m_editingPostId; }
    QString chosenPicture() const { return m_picture; }
    bool isSaving() const { return m_saving; }
    double uploadFraction() const { return m_uploadFraction; }

private:
    void addFloatingButtons();
    void showOptions(const QString& id, const QString& copyText, const QVariantMap& fields);
    void showEditForm(const QString& id, const QVariantMap& fields);
    void pickImage();
    QWidget* buildPostForm();
    void createOrUpdatePost();
    // A refused upload or write: ends the save and says what was refused.
    void saveRefused(const QString& what, const CloudError& error);

    void toggleForm();
    void resetForm();
    void redraw();
    void redrawList();
    void redrawForm();
    QWidget* buildCard(const Post& post);

    QList<Post> m_allPosts;
    QList<Post> m_shownPosts;
    bool m_formVisible = false;
    QString m_editingPostId;
    QString m_picture;
    bool m_saving = false;
    double m_uploadFraction = 0.0;

    SearchField* m_search;
    QVBoxLayout* m_list;
    NetworkErrorView* m_errorView; // the feed could not be read and nothing was shown yet
    QWidget* m_form;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLineEdit* m_link;
    Label* m_pictureName;
    IconButton* m_dropPicture;
    Button* m_addPhoto;
    Button* m_save;
    QProgressBar* m_progress;
    FloatingActionButton* m_createFab;
    FloatingActionButton* m_cancelFab;
    QPointer<BottomSheet> m_sheet;
};
