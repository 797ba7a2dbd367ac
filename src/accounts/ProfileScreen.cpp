/*
 * Builds the profile page as one centred column that redraw empties and refills from the screen's
 * state: the signed-in flag and name, the picture from the documents folder, the five ID texts,
 * and whether the ID details are being edited. The constructor reads these in turn, and each
 * reader calls redraw, so every change shows by rebuilding the whole column rather than by
 * updating widgets in place. The idFields table drives the card, the form and the preference keys,
 * and its index i is also the index into m_idTexts. The edit button, the save button and the
 * account row change the state and then redraw.
 */
#include "accounts/ProfileScreen.h"

#include "accounts/AccountEvents.h"
#include "accounts/AuthScreen.h"
#include "accounts/IdInputValidator.h"
#include "accounts/NoticeTimerRow.h"
#include "cloud/FirebaseAuth.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One ID detail: its preference key, its label in the form and on the card, the characters its
// validator lets in, a length limit, and the form field's object name.
struct IdField {
    const char* key;
    const char* formLabel;
    const char* cardLabel;
    IdInput input;
    // Only a value above zero adds the "n/max" counter under the form field; 0 means no counter.
    int maxLength;
    const char* objectName;
};

// The order of these rows is the order on the card, in the form, in idKeys and in m_idTexts.
constexpr IdField idFields[] = {
    {"enrollment", "Enrollment Number", "Enrollment Number:", IdInput::Digits, 0, "enrollmentField"},
    {"name", "Name", "Name:", IdInput::Letters, 0, "nameField"},
    {"fatherName", "Father's Name", "Father's Name:", IdInput::Letters, 0, "fatherNameField"},
    {"programme", "Programme", "Programme:", IdInput::Letters, 0, "programmeField"},
    {"pincode", "Pincode", "Pincode:", IdInput::Digits, 6, "pincodeField"},
};

QPixmap appIcon() {
    return QPixmap(QStringLiteral(":/assets/app_icon.png"));
}

// A circular picture.
class Avatar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Avatar)
public:
    Avatar(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture) {
        // The paint code fits the picture to this square, so the circle is always 72 pixels
        // across.
        setFixedSize(72, 72);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // The tint fills the circle first, so a picture with transparent parts shows it behind
        // them.
        painter.setBrush(Tokens::primaryTint);
        painter.drawEllipse(rect());
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.setClipPath(circle);
        // Cover the circle, cutting what overflows.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // Centring the expanded size: a 144x96 picture becomes 108x72 and is placed at x = (72 -
        // 108) / 2 = -18, so 18 pixels on each side fall outside the clip.
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
};

Label* heading(const QString& text, const QString& objectName) {
    auto* label = new Label(text, Label::Role::Heading);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// Built once, on the first call, from idFields; callers index it in step with m_idTexts.
const QStringList& ProfileScreen::idKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const IdField& field : idFields)
            list.append(QString::fromLatin1(field.key));
        return list;
    }();
    return keys;
}

ProfileScreen::ProfileScreen(QWidget* parent)
    : Screen(parent)
    , m_idTexts(int(std::size(idFields))) {
    setObjectName(QStringLiteral("profileScreen"));
    setAccessibleName(QStringLiteral("Profile"));

    auto* scaffold = new Scaffold(this, QStringLiteral("Profile"));
    scaffold->titleBar()->setObjectName(QStringLiteral("profileTitleBar"));
    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("profilePage"));
    // The faint icon painted by the screen shows through the column.
    page->showScreenBackground();
    scaffold->setBody(page);

    auto* holder = new QWidget(page->content());
    holder->setObjectName(QStringLiteral("profileColumn"));
    // The column is never wider than 640 pixels.
    holder->setMaximumWidth(640);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // Full width up to its maximum, centred beyond.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(holder, 100);
    centred->addStretch(1);
    page->contentLayout()->addLayout(centred);
    // The trailing stretch keeps the column at the top when it is shorter than the page.
    page->contentLayout()->addStretch();

    // Three loads, none waiting for another.
    checkLoginStatus();
    loadProfileImage();
    loadIdDetails();
}

void ProfileScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::background);
    // Loaded on the first paint and kept for the life of the process; if the resource is missing,
    // only the background fill is painted.
    static const QPixmap icon = appIcon();
    if (icon.isNull())
        return;
    // Two thirds of the shorter side, at most 360: an 800x600 screen gives 400, which is capped to
    // 360; a 300x450 screen gives 200.
    const int side = qMin(qMin(width(), height()) * 2 / 3, 360);
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    // Drawn at a tenth of full opacity so it stays behind the content.
    painter.setOpacity(0.1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, icon);
}

void ProfileScreen::checkLoginStatus() {
    const auto user = FirebaseAuth::instance().currentUser();
    // Any current user counts as signed in; the first redraw shows that state before the name is
    // read.
    m_signedIn = user.has_value();
    redraw();
    if (m_signedIn) {
        // An empty stored name stays empty; "User" only when there is none.
        m_userName = Preferences::getString(QStringLiteral("userName")).value_or(QStringLiteral("User"));
        redraw();
    }
}

void ProfileScreen::loadProfileImage() {
    // With no documents folder or no file in it, m_picture stays null and the avatar shows the
    // application icon.
    const QString dir = Paths::documentsDir();
    if (dir.isEmpty())
        return;
    const QString path = dir + QStringLiteral("/profile_picture.png");
    if (!QFileInfo::exists(path))
        return;
    // An unreadable file leaves the application icon in the avatar.
    m_picture = QPixmap(path);
    redraw();
}

void ProfileScreen::loadIdDetails() {
    // A key with no stored value reads as an empty string, which shows as an empty card row and an
    // empty form field.
    for (int i = 0; i < idKeys().size(); ++i)
        m_idTexts[i] = Preferences::getString(idKeys()[i]).value_or(QString());
    redraw();
}

void ProfileScreen::saveIdDetails() {
    // The field texts as they stand, not trimmed, in table order.
    for (int i = 0; i < idKeys().size(); ++i)
        Preferences::setString(idKeys()[i], m_idTexts[i]);
    // Leaving edit mode before the redraw brings the card back, showing the texts just written.
    m_editing = false;
    redraw();
}

void ProfileScreen::logout() {
    // Nothing happens until the dialog's confirm button is pressed. The sign-out then runs through
    // FirebaseAuth, and only on success are all preferences cleared, including the stored name and
    // ID details, and the logout announced.
    Dialog* dialog =
        Dialog::question(this, QStringLiteral("Confirm Logout"),
                         QStringLiteral("Are you sure you want to log out? This will clear all your local data."),
                         QStringLiteral("Logout"), QStringLiteral("Cancel"), [this] {
                             FirebaseAuth::instance().signOut(this, [](const std::optional<CloudError>& error) {
                                 if (error) {
                                     // The logout ends here: the preferences stay and nothing is announced.
                                     reportUncaught(QStringLiteral("ProfileScreen.logout"), error->toString());
                                     return;
                                 }
                                 Preferences::clear();
                                 Q_EMIT AccountEvents::instance().loggedOut();
                             });
                         });
    dialog->setObjectName(QStringLiteral("confirmLogoutDialog"));
}

void ProfileScreen::redraw() {
    // Each redraw starts from an empty column. m_fields is emptied because the line edits it held
    // belonged to the form just removed; buildIdForm refills it.
    clearLayout(m_column);
    m_fields.clear();

    m_column->addWidget(heading(QStringLiteral("Profile"), QStringLiteral("profileHeading")));
    auto* who = new QWidget;
    who->setObjectName(QStringLiteral("profileIdentity"));
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(Tokens::spacing);
    // The stored picture is shown only while signed in; when signed out, or when no picture
    // loaded, the application icon is shown.
    auto* avatar = new Avatar(m_signedIn && !m_picture.isNull() ? m_picture : appIcon(), who);
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    avatar->setAccessibleName(QStringLiteral("Profile picture"));
    whoRow->addWidget(avatar);
    // When signed out the label says so instead of showing m_userName, which checkLoginStatus
    // reads only for a signed-in user.
    auto* name = new Label(m_signedIn ? m_userName : QStringLiteral("Not logged in"), Label::Role::Title, who);
    name->setObjectName(QStringLiteral("profileName"));
    name->setWordWrap(true);
    whoRow->addWidget(name, 1);
    m_column->addWidget(who);

    m_column->addWidget(heading(QStringLiteral("ID Details"), QStringLiteral("idDetailsHeading")));
    // m_editing chooses between the read-only card and the form; both read m_idTexts, so they show
    // the same texts.
    m_column->addWidget(m_editing ? buildIdForm() : buildIdCard());

    m_column->addWidget(heading(QStringLiteral("Account"), QStringLiteral("accountHeading")));
    m_column->addWidget(buildAccountRow());

    m_column->addWidget(heading(QStringLiteral("Notices"), QStringLiteral("noticesHeading")));
    // Each redraw makes a new row, with its own UserTimer.
    m_column->addWidget(new NoticeTimerRow);
}

QWidget* ProfileScreen::buildIdCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("idCard"));
    card->setAccessibleName(QStringLiteral("Student ID Card"));
    card->setInteractive(false);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Card::padding, Card::padding, Card::padding, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("universityLogo"));
    logo->setAccessibleName(QStringLiteral("DARNU"));
    logo->setPixmap(Picture::scaled(QStringLiteral(":/assets/darnu.png"), {48, 48}));
    header->addWidget(logo);
    header->addWidget(new Label(QStringLiteral("Student ID Card"), Label::Role::Title, card), 1);
    column->addLayout(header);
    column->addSpacing(4);

    for (int i = 0; i < int(std::size(idFields)); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* label =
            new Label(QString::fromUtf8(idFields[i].cardLabel) + QLatin1Char(' '), Label::Role::BodyStrong, card);
        row->addWidget(label, 0, Qt::AlignTop);
        auto* value = new Label(m_idTexts[i], Label::Role::Body, card);
        value->setObjectName(QString::fromLatin1(idFields[i].key) + QStringLiteral("Value"));
        // A long name wraps; unwrapped it set the card's width and pushed it, and the rows under it, off a
        // narrow window.
        value->setWordWrap(true);
        // Selectable for copying; an empty value takes no focus, where a reader would find nothing to say.
        if (!m_idTexts[i].isEmpty())
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(value, 1);
        column->addLayout(row);
    }

    auto* edit = new IconButton(QStringLiteral("edit"), QStringLiteral("Edit ID details"),
                                QStringLiteral("editIdButton"), card, Tokens::primary);
    // Opening the form is only a state change and a rebuild; the form starts from the texts in
    // m_idTexts.
    connect(edit, &QAbstractButton::clicked, this, [this] {
        m_editing = true;
        redraw();
    });
    column->addWidget(edit, 0, Qt::AlignRight);
    return card;
}

QWidget* ProfileScreen::buildIdForm() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("idForm"));
    card->setAccessibleName(QStringLiteral("Edit ID Details"));
    card->setInteractive(false);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Card::padding, Card::padding, Card::padding, 8);
    column->setSpacing(12);
    column->addWidget(new Label(QStringLiteral("Edit ID Details"), Label::Role::Title, card));

    for (int i = 0; i < int(std::size(idFields)); ++i) {
        const IdField& idField = idFields[i];
        auto* field =
            new TextField(QString::fromUtf8(idField.formLabel), QString::fromLatin1(idField.objectName), card);
        QLineEdit* edit = field->edit();
        // The validator and the hint come from the table row: Digits fields ask the input method
        // for digits only, and the others give no hint.
        edit->setValidator(new IdInputValidator(idField.input, idField.maxLength, edit));
        edit->setInputMethodHints(idField.input == IdInput::Digits ? Qt::ImhDigitsOnly : Qt::ImhNone);
        // The text is set before the handler below is connected, so filling the field does not run
        // it. After that, each keystroke writes into m_idTexts[i] at once, and the typed text
        // waits there until it is saved.
        edit->setText(m_idTexts[i]);
        connect(edit, &QLineEdit::textChanged, this, [this, i](const QString& text) { m_idTexts[i] = text; });
        column->addWidget(field);
        if (idField.maxLength > 0) {
            // Starts from the filled-in text: a stored six-digit pincode shows "6/6", and an empty
            // one shows "0/6".
            auto* counter = new Label(QStringLiteral("%1/%2").arg(edit->text().size()).arg(idField.maxLength),
                                      Label::Role::Caption, card);
            counter->setObjectName(QString::fromLatin1(idField.key) + QStringLiteral("Counter"));
            counter->setAlignment(Qt::AlignRight);
            // The counter is the connection's context, so the connection ends when redraw removes
            // the counter.
            connect(edit, &QLineEdit::textChanged, counter, [counter, max = idField.maxLength](const QString& text) {
                counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(max));
            });
            column->addWidget(counter);
        }
        m_fields.append(edit);
    }

    auto* save = new IconButton(QStringLiteral("save"), QStringLiteral("Save ID details"),
                                QStringLiteral("saveIdButton"), card, Tokens::primary);
    connect(save, &QAbstractButton::clicked, this, [this] {
        // The form closes at once; the writes need not be waited for.
        saveIdDetails();
        m_editing = false;
    });
    column->addWidget(save, 0, Qt::AlignRight);
    return card;
}

QWidget* ProfileScreen::buildAccountRow() {
    auto* row = new Card;
    // Signed in, the row logs out; signed out, it opens the sign-in screen. The text, object name
    // and icon all follow m_signedIn as it was when this redraw ran.
    const QString text = m_signedIn ? QStringLiteral("Logout") : QStringLiteral("Admin Login");
    row->setObjectName(m_signedIn ? QStringLiteral("logoutRow") : QStringLiteral("adminLoginRow"));
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Card::padding, 14, Card::padding, 14);
    layout->setSpacing(Tokens::spacing);
    layout->addWidget(new IconLabel(m_signedIn ? QStringLiteral("logout") : QStringLiteral("login"), Tokens::iconSize,
                                    Tokens::primary, row));
    layout->addWidget(new Label(text, Label::Role::Body, row), 1);
    // The handler checks m_signedIn again when clicked, rather than using the text chosen above.
    connect(row, &Card::clicked, this, [this] {
        if (m_signedIn) {
            logout();
            return;
        }
        // Without a Navigator above this screen, the click does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->pushNew<AuthScreen>();
    });
    return row;
}

#include "ProfileScreen.moc"
