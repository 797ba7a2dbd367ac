/*
 * Builds the updates feed: a searchable list of post cards, a long-press options sheet and, for
 * administrators, a form that creates or edits posts. Posts come from
 * UpdatesCollections::fetchPosts into m_allPosts. The search fills m_shownPosts from m_allPosts,
 * and redrawList rebuilds every card from m_shownPosts. The form's state lives in m_formVisible,
 * m_editingPostId, m_picture, m_saving and m_uploadFraction, and redrawForm turns that state into
 * what shows, so each change sets these members first and then redraws. Saving checks the trimmed
 * texts, uploads a chosen picture first, then adds or updates the post and reloads the feed.
 */
#include "updates/UpdatesScreen.h"

#include "cloud/FirebaseAuth.h"
#include "platform/Log.h"
#include "platform/TextFilter.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"
#include "updates/PostDetailScreen.h"
#include "updates/UpdatesCollections.h"
#include "updates/UpdatesLog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The application's icon in a rounded square, as every post card shows it.
class CardIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardIcon)
public:
    explicit CardIcon(QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(QStringLiteral(":/assets/app_icon.png")) {
        setFixedSize(80, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // Rounded corners use the image radius. Antialiasing keeps the curved edge smooth, and the
        // smooth pixmap transform keeps the scaled icon from looking blocky.
        clip.addRoundedRect(QRectF(rect()), Tokens::imageRadius, Tokens::imageRadius);
        painter.setClipPath(clip);
        // The icon is stretched to the widget's fixed 80 by 80 box, whatever its own size.
        painter.drawPixmap(rect(), m_icon);
    }

private:
    QPixmap m_icon;
};

// One entry of the options sheet: an icon and a word, the whole row clickable.
Card* optionRow(const QString& icon, const QString& text, const QString& objectName) {
    auto* row = new Card;
    row->setObjectName(objectName);
    row->setAccessibleName(text);
    // The row is a flat card: it casts no shadow but still emits clicked like any card.
    row->setElevated(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Card::padding, 12, Card::padding, 12);
    layout->setSpacing(Tokens::spacing);
    layout->addWidget(new IconLabel(icon, Tokens::iconSize, Tokens::textPrimary, row));
    // The word takes the spare width, which keeps the icon at the left edge.
    layout->addWidget(new Label(text, Label::Role::Body, row), 1);
    return row;
}

// Edit and Delete: an administrator's own posts, as the Firestore rules allow.
bool managesPost(const QVariantMap& fields) {
    const auto user = FirebaseAuth::instance().currentUser();
    // All three conditions must hold: an administrator looking at another administrator's post
    // gets no Edit or Delete.
    return user && FirebaseAuth::instance().isAdministrator() &&
           fields.value(QStringLiteral("authorId")).toString() == user->uid;
}

// What the service refused and why, in words: "Post not created: permission denied."
QString refusal(const QString& what, const CloudError& error) {
    // Firestore and Storage name a refusal by the rules differently.
    static const QStringList refusedByRules = {QStringLiteral("permission-denied"), QStringLiteral("unauthorized"),
                                               QStringLiteral("unauthenticated")};
    // For example, "unauthorized" from Storage becomes "permission denied", and
    // "network-request-failed" becomes "network request failed". An empty code reads "the service
    // refused it".
    QString reason = refusedByRules.contains(error.code) ? QStringLiteral("permission-denied") : error.code;
    reason.replace(QLatin1Char('-'), QLatin1Char(' '));
    return what + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("the service refused it") : reason) +
           QLatin1Char('.');
}

} // namespace

UpdatesScreen::UpdatesScreen(QWidget* parent)
    : Screen(parent) {
    setObjectName(QStringLiteral("updatesScreen"));
    setAccessibleName(QStringLiteral("Updates"));

    auto* scaffold = new Scaffold(this, QStringLiteral("Updates"));
    scaffold->titleBar()->setObjectName(QStringLiteral("updatesTitleBar"));
    m_search = new SearchField(QStringLiteral("Search posts..."), QStringLiteral("searchPostsField"), this);
    m_search->setAccessibleName(QStringLiteral("Search posts"));
    scaffold->addSearchBar(m_search);
    // Every keystroke filters again from the full list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { filterPosts(text); });

    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("updatesPage"));
    page->setContentMargins(Tokens::spacing);
    keepReadableWidth(page, Tokens::readableWidth, Tokens::spacing);
    page->setContentSpacing(12);
    scaffold->setBody(page);
    auto* listHolder = new QWidget(page->content());
    listHolder->setObjectName(QStringLiteral("postList"));
    // The holder is marked as a list so screen readers announce the cards as its items.
    Accessibility::setRole(listHolder, QAccessible::List);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(12);
    page->contentLayout()->addWidget(listHolder);
    m_errorView = new NetworkErrorView(page->content());
    m_errorView->hide();
    // Retry runs the same load as the first one.
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &UpdatesScreen::loadCachedPosts);
    // A stretch of 1 lets the error view take the free space when it shows.
    page->contentLayout()->addWidget(m_errorView, 1);
    // The form is built here and placed below the list; redraw hides it until it is asked for.
    m_form = buildPostForm();
    page->contentLayout()->addWidget(m_form);
    // Room under the last card so the floating button never hides it.
    page->contentLayout()->addSpacing(72);
    // The free space goes below the posts: without a stretch factor a lone card (a search with one
    // result) took a share of it and stretched.
    page->contentLayout()->addStretch(1);
    // The order matters. redraw touches both floating buttons and every form widget, so these
    // buttons and buildPostForm must exist first. redraw runs before the load so the screen is
    // consistent before any answer arrives.
    addFloatingButtons();
    redraw();
    loadCachedPosts();
}

void UpdatesScreen::addFloatingButtons() {
    // One floating button in two looks: "Create Post" while the form is hidden, "Cancel" while it shows.
    m_createFab = new FloatingActionButton(QStringLiteral("add"), QStringLiteral("Create Post"),
                                           QStringLiteral("createPostButton"), this);
    m_createFab->setLabel(QStringLiteral("Create Post"));
    // Both buttons call toggleForm; redraw then shows only the one that matches m_formVisible.
    connect(m_createFab, &QAbstractButton::clicked, this, &UpdatesScreen::toggleForm);
    m_cancelFab = new FloatingActionButton(QStringLiteral("close"), QStringLiteral("Cancel"),
                                           QStringLiteral("cancelPostButton"), this);
    m_cancelFab->setLabel(QStringLiteral("Cancel"));
    connect(m_cancelFab, &QAbstractButton::clicked, this, &UpdatesScreen::toggleForm);
}

void UpdatesScreen::loadCachedPosts() {
    // A retry starts with the error view hidden; it comes back only if this attempt fails too.
    m_errorView->hide();
    UpdatesCollections::fetchPosts(this, [this](const std::optional<QList<Post>>& posts, const CloudError& error) {
        if (!posts) {
            // Neither the server nor the offline copy answered: an empty feed would look like no news.
            qCWarning(lcUpdates).noquote() << QStringLiteral("Error fetching posts: ") + error.toString();
            // The error view shows only when no posts are held from before; a failed reload keeps
            // the list already shown.
            m_errorView->setVisible(m_allPosts.isEmpty());
            return;
        }
        m_allPosts = *posts;
        m_shownPosts = *posts;
        redraw();
    });
}

void UpdatesScreen::filterPosts(const QString& query) {
    const TextFilter filter(query);
    // Filtering starts from m_allPosts each time, so deleting characters from the query widens the
    // results again.
    m_shownPosts.clear();
    for (const Post& post : std::as_const(m_allPosts)) {
        // A post is shown when its title or its description matches.
        if (filter.matches(post.text(QStringLiteral("title"))) ||
            filter.matches(post.text(QStringLiteral("description"))))
            m_shownPosts.append(post);
    }
    redrawList();
}

void UpdatesScreen::redraw() {
    // The signed-in user is asked on every redraw; nothing listens for changes. Only an administrator's
    // token lets the rules take a post, so only an administrator gets the form.
    const bool administrator = FirebaseAuth::instance().isAdministrator();
    // For an administrator exactly one of the two buttons shows; for anyone else neither does.
    m_createFab->setVisible(administrator && !m_formVisible);
    m_cancelFab->setVisible(administrator && m_formVisible);
    redrawList();
    redrawForm();
}

void UpdatesScreen::redrawList() {
    // Every card is rebuilt from scratch on each redraw; no card is reused.
    clearLayout(m_list);
    for (const Post& post : std::as_const(m_shownPosts)) {
        QWidget* card = buildCard(post);
        m_list->addWidget(card);
        // A widget added to a list that is already visible stays hidden until it is shown.
        card->show();
    }
}

QWidget* UpdatesScreen::buildCard(const Post& post) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("postCard"));
    Accessibility::setRole(card, QAccessible::ListItem);
    const QString title = post.text(QStringLiteral("title"));
    card->setAccessibleName(title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, Card::padding, 12);
    row->setSpacing(Tokens::spacing);
    row->addWidget(new CardIcon(card), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* heading = new Label(title, Label::Role::BodyStrong, card);
    heading->setObjectName(QStringLiteral("postCardTitle"));
    heading->setWordWrap(true);
    text->addWidget(heading);
    auto* date = new Label(postDateLine(post.fields), Label::Role::Secondary, card);
    date->setObjectName(QStringLiteral("postCardDate"));
    text->addWidget(date);
    text->addStretch();
    row->addLayout(text, 1);

    // The card keeps its own copy of the post, so a click still opens it after the lists change.
    connect(card, &Card::clicked, this, [this, post] {
        // With no navigator found, the click does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->pushNew<PostDetailScreen>(post);
    });
    connect(card, &Card::longPressed, this, [this, post] {
        // The copy text is the title and the link on two lines; a post with no link gives the
        // title followed by a newline, for example "Exams\n".
        const QString copyText =
            post.text(QStringLiteral("title")) + QLatin1Char('\n') + post.text(QStringLiteral("url"));
        showOptions(post.id, copyText, post.fields);
    });
    return card;
}

void UpdatesScreen::showOptions(const QString& id, const QString& copyText, const QVariantMap& fields) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("postOptions"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 16);
    column->setSpacing(0);

    // Asked again at every long press: an administrator sees Edit and Delete on their own posts.
    if (managesPost(fields)) {
        auto* edit = optionRow(QStringLiteral("edit"), QStringLiteral("Edit"), QStringLiteral("editOption"));
        // Edit closes the sheet and fills the same form used for new posts, keyed by this post's
        // id.
        connect(edit, &Card::clicked, this, [this, id, fields] {
            if (m_sheet)
                m_sheet->close();
            showEditForm(id, fields);
        });
        column->addWidget(edit);
        auto* remove = optionRow(QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("deleteOption"));
        connect(remove, &Card::clicked, this, [this, id] {
            // At once, with no confirmation.
            UpdatesCollections::deletePost(id, this, [this](const std::optional<CloudError>& error) {
                // On a failed delete the sheet stays open and the error is only logged.
                if (error)
                    return reportUncaught(QStringLiteral("UpdatesScreen.delete"), error->toString());
                if (m_sheet)
                    m_sheet->close();
                // After a delete, the feed is read again from the server, so the list matches what
                // is stored there.
                loadCachedPosts();
            });
        });
        column->addWidget(remove);
    }

    auto* copy = optionRow(QStringLiteral("content_copy"), QStringLiteral("Copy"), QStringLiteral("copyOption"));
    connect(copy, &Card::clicked, this, [this, copyText] {
        Platform::clipboard().setText(copyText);
        if (m_sheet)
            m_sheet->close();
        MessageBar::show(this, QStringLiteral("Content copied to clipboard"));
    });
    column->addWidget(copy);

    auto* report = optionRow(QStringLiteral("flag"), QStringLiteral("Report"), QStringLiteral("reportOption"));
    connect(report, &Card::clicked, this, [this, id] {
        // Reporting the same post twice still ends as success here, because reportPost turns
        // "already-exists" into no error.
        UpdatesCollections::reportPost(id, this, [this](const std::optional<CloudError>& error) {
            if (error)
                return reportUncaught(QStringLiteral("UpdatesScreen.report"), error->toString());
            if (m_sheet)
                m_sheet->close();
            MessageBar::show(this, QStringLiteral("Post reported"));
        });
    });
    column->addWidget(report);

    // Any sheet still open is closed before m_sheet is replaced, so only the newest options sheet
    // is held.
    if (m_sheet)
        m_sheet->close();
    // The sheet receives the content widget built above, which had no parent until now.
    m_sheet = new BottomSheet(this, content);
    m_sheet->setObjectName(QStringLiteral("postOptionsSheet"));
    m_sheet->open();
}

void UpdatesScreen::showEditForm(const QString& id, const QVariantMap& fields) {
    // A non-empty id switches the form to update mode: redrawForm labels the button "Update Post",
    // and the save goes to updatePost.
    m_editingPostId = id;
    const Post post{id, fields};
    m_title->setText(post.text(QStringLiteral("title")));
    m_description->setPlainText(post.text(QStringLiteral("description")));
    // The picture choice is left as it was. Without a new picture, the update passes no "imageUrl"
    // and the stored one stays.
    m_link->setText(post.text(QStringLiteral("url")));
    m_formVisible = true;
    redraw();
    // Focus goes to the title after redraw, once the form is visible.
    m_title->setFocus();
}

void UpdatesScreen::pickImage() {
    // The dialog may answer after the screen is gone, so the callback holds a guarded pointer
    // rather than this.
    QPointer<UpdatesScreen> self(this);
    Platform::fileDialogs().pickImage(this, [self](const QString& path) {
        // An empty path leaves the current choice as it was.
        if (!self || path.isEmpty())
            return;
        self->m_picture = path;
        self->redrawForm();
    });
}

QWidget* UpdatesScreen::buildPostForm() {
    auto* form = new Card;
    form->setObjectName(QStringLiteral("postForm"));
    form->setAccessibleName(QStringLiteral("Post form"));
    // The form card does not react to clicks, unlike the post cards.
    form->setInteractive(false);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(Card::padding, Card::padding, Card::padding, Card::padding);
    column->setSpacing(12);

    m_title = new QLineEdit(form);
    m_title->setObjectName(QStringLiteral("postTitleField"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    column->addWidget(m_title);

    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("postDescriptionField"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    // Tab moves focus to the link field instead of typing a tab into the description.
    m_description->setTabChangesFocus(true);
    // Three lines high; longer text scrolls inside the field.
    const int lines = m_description->fontMetrics().lineSpacing() * 3;
    // With a 20-pixel line spacing and a 4-pixel document margin, the field is 60 + 8 + 20 = 88
    // pixels high.
    m_description->setFixedHeight(lines + 2 * int(m_description->document()->documentMargin()) + 20);
    column->addWidget(m_description);

    m_link = new QLineEdit(form);
    m_link->setObjectName(QStringLiteral("postLinkField"));
    m_link->setAccessibleName(QStringLiteral("URL (optional)"));
    m_link->setPlaceholderText(QStringLiteral("URL (optional)"));
    column->addWidget(m_link);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(8);
    auto* camera = new IconButton(QStringLiteral("photo_camera"), QStringLiteral("Pick a picture"),
                                  QStringLiteral("pickImageButton"), form, Tokens::primary);
    connect(camera, &QAbstractButton::clicked, this, &UpdatesScreen::pickImage);
    pictureRow->addWidget(camera);
    m_pictureName = new Label({}, Label::Role::Body, form);
    m_pictureName->setObjectName(QStringLiteral("pictureName"));
    // Long file names are elided so the row keeps its buttons in view.
    m_pictureName->setElided(true);
    pictureRow->addWidget(m_pictureName, 1);
    m_dropPicture = new IconButton(QStringLiteral("close"), QStringLiteral("Remove picture"),
                                   QStringLiteral("dropPictureButton"), form);
    // Dropping a picture clears only the choice; nothing has been uploaded at this point.
    connect(m_dropPicture, &QAbstractButton::clicked, this, [this] {
        m_picture.clear();
        redrawForm();
    });
    pictureRow->addWidget(m_dropPicture);
    // Add photo opens the same picker as the camera button, and shows only while no picture is
    // chosen.
    m_addPhoto = new Button(QStringLiteral("Add photo"), Button::Kind::Text, QStringLiteral("addPhotoButton"), form);
    connect(m_addPhoto, &QAbstractButton::clicked, this, &UpdatesScreen::pickImage);
    pictureRow->addWidget(m_addPhoto);
    pictureRow->addStretch();
    column->addLayout(pictureRow);

    m_save = new Button(QStringLiteral("Create Post"), Button::Kind::Filled, QStringLiteral("savePostButton"), form);
    connect(m_save, &QAbstractButton::clicked, this, &UpdatesScreen::createOrUpdatePost);
    column->addWidget(m_save);

    m_progress = new QProgressBar(form);
    m_progress->setObjectName(QStringLiteral("uploadProgress"));
    m_progress->setAccessibleName(QStringLiteral("Upload progress"));
    // A range of 0 to 1000 gives the bar tenths of a percent: a fraction of 0.4567 sets 457.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    return form;
}

void UpdatesScreen::redrawForm() {
    m_form->setVisible(m_formVisible);
    const bool chosen = !m_picture.isEmpty();
    // Only the last path segment shows: "/tmp/a/cat.png" gives "cat.png".
    m_pictureName->setText(chosen ? m_picture.section(QLatin1Char('/'), -1) : QString());
    m_pictureName->setVisible(chosen);
    m_dropPicture->setVisible(chosen);
    m_addPhoto->setVisible(!chosen);
    // The label follows m_editingPostId, which showEditForm sets and resetForm clears.
    m_save->setLabel(m_editingPostId.isEmpty() ? QStringLiteral("Create Post") : QStringLiteral("Update Post"));
    // The bar shows only during a save, at the last fraction the upload reported.
    m_progress->setVisible(m_saving);
    m_progress->setValue(qRound(m_uploadFraction * 1000));
}

void UpdatesScreen::toggleForm() {
    if (m_formVisible) {
        // Closing the form throws away its contents and any edit in progress.
        m_formVisible = false;
        resetForm();
    } else {
        // A half-filled form comes back as it was left.
        m_formVisible = true;
    }
    redraw();
}

void UpdatesScreen::resetForm() {
    // m_saving and m_uploadFraction are left alone; callers set those themselves.
    m_editingPostId.clear();
    m_title->clear();
    m_description->clear();
    m_link->clear();
    m_picture.clear();
}

void UpdatesScreen::createOrUpdatePost() {
    // The trimmed texts are both checked and saved, so spaces around them never reach the store.
    const QString title = m_title->text().trimmed();
    const QString description = m_description->toPlainText().trimmed();
    const QString link = m_link->text().trimmed();
    if (const auto problem = postFormProblem(title, description, link)) {
        // A problem stops the save before any cloud call and leaves the form as it was typed.
        MessageBar::show(this, *problem, {.background = Tokens::error});
        return;
    }
    // From here the progress bar shows at zero until the upload reports progress or the save ends.
    m_saving = true;
    m_uploadFraction = 0.0;
    redrawForm();

    // The id is copied now, so a later change of m_editingPostId cannot redirect this save.
    const QString editingId = m_editingPostId;
    auto write = [this, title, description, link, editingId](const std::optional<QString>& imageUrl) {
        // The author is whoever is signed in when the write starts; with no session, "authorId" is
        // empty.
        const auto user = FirebaseAuth::instance().currentUser();
        // "url" is always written, so clearing the link during an edit clears the stored one.
        QVariantMap fields{{QStringLiteral("title"), title},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("url"), link},
                           {QStringLiteral("authorId"), user ? user->uid : QString()}};
        // Only an uploaded picture adds "imageUrl"; an update without one keeps the stored
        // picture.
        if (imageUrl)
            fields.insert(QStringLiteral("imageUrl"), *imageUrl);
        auto finished = [this, editingId](const std::optional<CloudError>& error) {
            if (error)
                return saveRefused(editingId.isEmpty() ? QStringLiteral("Post not created")
                                                       : QStringLiteral("Post not updated"),
                                   *error);
            // On success the form is cleared and closed, the feed is reloaded and a success
            // message is shown. m_saving drops before redraw so the bar hides.
            resetForm();
            m_saving = false;
            m_formVisible = false;
            redraw();
            loadCachedPosts();
            MessageBar::show(this,
                             editingId.isEmpty() ? QStringLiteral("Post created successfully!")
                                                 : QStringLiteral("Post updated successfully!"),
                             {.background = Tokens::success});
        };
        // An empty id means a new post.
        if (editingId.isEmpty())
            UpdatesCollections::addPost(fields, this, finished);
        else
            UpdatesCollections::updatePost(editingId, fields, this, finished);
    };

    // With no picture chosen, the post is written at once, with no upload step.
    if (m_picture.isEmpty())
        return write(std::nullopt);

    UpdatesCollections::uploadPicture(
        m_picture, this,
        [this](qint64 sent, qint64 total) {
            // Without a known total, the bar stays where it is and no division by zero happens.
            if (total <= 0)
                return;
            // For example, 512 of 2048 bytes gives 0.25, drawn as 250 of 1000.
            m_uploadFraction = double(sent) / double(total);
            redrawForm();
        },
        [this, write](const std::optional<QString>& url, const CloudError& error) {
            // A failed upload stops here, before any post is written.
            if (!url)
                return saveRefused(QStringLiteral("Picture not uploaded"), error);
            // write is a copy held by this lambda, so it outlives createOrUpdatePost.
            write(url);
        });
}

void UpdatesScreen::saveRefused(const QString& what, const CloudError& error) {
    // The save has ended: the progress goes, and the form keeps what was typed so it can be sent again.
    qCWarning(lcUpdates).noquote() << QStringLiteral("Error saving post: ") + error.toString();
    // Every failed save, whether the upload or the write failed, ends here.
    m_saving = false;
    redrawForm();
    // The message uses refusal's wording, for example "Post not updated: permission denied."
    MessageBar::show(this, refusal(what, error), {.background = Tokens::error});
}

#include "UpdatesScreen.moc"
