/*
 * Builds the chat's input bar: an image preview at the top, an optional study-units switch, then a
 * row with the attach button, a growing text field and the send button. It emits signals for
 * attaching, removing the picture, clicking the study-units switch and sending. The owner drives
 * the preview through setPicture and the switch through setStudyUnitsAvailable and
 * setUsesStudyUnits. The text-change handler and setPicture keep m_isInputEmpty and m_hasPicture
 * up to date, and redrawSendButton reads both flags to enable and colour the send button.
 */
#include "assistant/ChatInputBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The fixed size of the preview area. Images are scaled to fit inside it, and the remove button is
// placed from its width.
constexpr QSize PreviewSize(300, 260);

// Input that grows with its text up to a limit, then scrolls.
class GrowingInput final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrowingInput)
public:
    explicit GrowingInput(QWidget* parent)
        : QPlainTextEdit(parent) {
        // With a fixed vertical policy, the field's height comes from its own sizeHint, not from
        // spare space in the layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Enter makes a new line; Tab moves on to the send button instead of typing a tab.
        setTabChangesFocus(true);
        // updateGeometry makes the layout ask for sizeHint again on every text change, so the
        // field grows line by line.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        // An empty document still counts as one line. With a 20 px line spacing, 3 lines give 48 +
        // 40 = 88 px, and from 24 lines on the height is capped at 500 px.
        const int lines = qMax(1, document()->lineCount());
        const int lineHeight = fontMetrics().lineSpacing();
        // One line fits the field's 48 px; each further line adds its height.
        return {200, qMin(500, 48 + (lines - 1) * lineHeight)};
    }

Q_SIGNALS:
    void sendKeyPressed();

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // Fixing the height on each resize keeps the field at its hinted height.
        setFixedHeight(sizeHint().height());
    }
    // The text control takes Ctrl+Enter before the send button's shortcut can see it, and then drops it.
    void keyPressEvent(QKeyEvent* event) override {
        // Both the main Return key and the keypad Enter key count. Without Ctrl the key falls
        // through and inserts a new line.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & Qt::ControlModifier)) {
            event->accept();
            Q_EMIT sendKeyPressed();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

} // namespace

// buildPreview reparents m_previewImage, so m_previewImage has to be constructed before m_preview.
ChatInputBar::ChatInputBar(QWidget* parent)
    : QWidget(parent)
    , m_previewImage(new QLabel)
    , m_preview(buildPreview())
    , m_attach(new IconButton(QStringLiteral("add_photo_alternate"), QStringLiteral("Attach image"),
                              QStringLiteral("imageButton"), this, Tokens::primary))
    , m_studyUnits(buildStudyUnitsSwitch())
    , m_input(new GrowingInput(this))
    , m_sendButton(new IconButton(QStringLiteral("send"), QStringLiteral("Send"), QStringLiteral("sendButton"), this,
                                  Tokens::textSecondary)) {
    connect(m_attach, &QAbstractButton::clicked, this, &ChatInputBar::attachRequested);
    m_input->setObjectName(QStringLiteral("messageInput"));
    m_input->setAccessibleName(QStringLiteral("Ask me anything"));
    m_input->setPlaceholderText(QStringLiteral("Ask me anything"));
    // Whitespace-only text counts as empty, so spaces alone cannot enable sending.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_isInputEmpty = m_input->toPlainText().trimmed().isEmpty();
        redrawSendButton();
    });
    m_sendButton->setFilled(true);
    // Inside the field, Ctrl+Enter reaches this button through sendKeyPressed instead of through
    // the shortcut.
    m_sendButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_sendButton->setToolTip(QStringLiteral("Send (Ctrl+Enter)"));
    connect(static_cast<GrowingInput*>(m_input), &GrowingInput::sendKeyPressed, m_sendButton, [this] {
        // Checking isEnabled means Ctrl+Enter sends nothing while the field is empty and there is
        // no picture.
        if (m_sendButton->isEnabled())
            m_sendButton->click();
    });
    connect(m_sendButton, &QAbstractButton::clicked, this, [this] {
        const QString text = m_input->toPlainText().trimmed();
        // The field is cleared before the signal, so a handler can call restoreText and find it
        // empty. The sent text can be empty when only a picture enabled the button.
        m_input->clear();
        Q_EMIT sendRequested(text);
    });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(m_attach, 0, Qt::AlignBottom);
    row->addWidget(m_input, 1);
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_preview, 0, Qt::AlignLeft);
    // Above the field, so the field stays centred under the conversation.
    auto* studyRow = new QHBoxLayout;
    studyRow->setContentsMargins(8, 4, 8, 0);
    studyRow->addWidget(m_studyUnits, 0, Qt::AlignLeft);
    column->addLayout(studyRow);
    column->addLayout(row);
    // The bar starts with no picture: the preview is hidden and the send button's state is set
    // once.
    setPicture(std::nullopt);
}

Button* ChatInputBar::buildStudyUnitsSwitch() {
    auto* button =
        new Button(QStringLiteral("Use my study units"), Button::Kind::Text, QStringLiteral("studyUnitsSwitch"), this);
    button->setCheckable(true);
    button->setIconName(QStringLiteral("toggle_off"));
    button->setToolTip(QStringLiteral("Answer from my downloaded study units: only the passages chosen for each "
                                      "question are sent. While off, nothing of them leaves this computer."));
    // Only the look follows toggled; the owner is told through clicked. So setUsesStudyUnits,
    // which calls setChecked, changes the look without emitting studyUnitsToggled.
    connect(button, &QAbstractButton::toggled, this, [button](bool on) {
        button->setIconName(on ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"));
        button->setKind(on ? Button::Kind::Tonal : Button::Kind::Text);
    });
    connect(button, &QAbstractButton::clicked, this, &ChatInputBar::studyUnitsToggled);
    // The switch stays hidden until setStudyUnitsAvailable(true).
    button->hide();
    return button;
}

void ChatInputBar::setStudyUnitsAvailable(bool available) {
    m_studyUnits->setVisible(available);
}

void ChatInputBar::setUsesStudyUnits(bool on) {
    m_studyUnits->setChecked(on);
}

bool ChatInputBar::usesStudyUnits() const {
    return m_studyUnits->isChecked();
}

QWidget* ChatInputBar::buildPreview() {
    auto* preview = new QWidget(this);
    preview->setObjectName(QStringLiteral("imagePreview"));
    preview->setFixedSize(PreviewSize);
    m_previewImage->setParent(preview);
    m_previewImage->setGeometry(QRect(QPoint(0, 0), PreviewSize));
    m_previewImage->setAlignment(Qt::AlignCenter);
    auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("Remove image"),
                                  QStringLiteral("removeImageButton"), preview, Tokens::error);
    // The button sits 44 px in from the right edge and 4 px from the top, at (256, 4) in the 300
    // px preview.
    remove->move(PreviewSize.width() - 44, 4);
    connect(remove, &QAbstractButton::clicked, this, &ChatInputBar::pictureRemoved);
    return preview;
}

void ChatInputBar::setPicture(const std::optional<QString>& path) {
    m_hasPicture = path.has_value();
    m_preview->setVisible(m_hasPicture);
    // The image is drawn again only when the path changes. Clearing forgets the path, so setting
    // the same file again later redraws it.
    if (path && *path != m_previewPath)
        showPicture(*path);
    else if (!path)
        m_previewPath.clear();
    redrawSendButton();
}

void ChatInputBar::showPicture(const QString& path) {
    m_previewPath = path;
    // A file that fails to load leaves a transparent frame rather than an error.
    QPixmap image(path);
    QPixmap framed(PreviewSize);
    framed.fill(Qt::transparent);
    if (!image.isNull()) {
        const QPixmap scaled = image.scaled(PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&framed);
        painter.setRenderHint(QPainter::Antialiasing);
        // This centres the scaled image. A 600×400 image becomes 300×200 and is placed at (0, 30).
        const QRect target((PreviewSize.width() - scaled.width()) / 2, (PreviewSize.height() - scaled.height()) / 2,
                           scaled.width(), scaled.height());
        QPainterPath clip;
        // The rounded corners are clipped to the image's own rectangle, not to the whole frame.
        clip.addRoundedRect(target, Tokens::imageRadius, Tokens::imageRadius);
        painter.setClipPath(clip);
        painter.drawPixmap(target, scaled);
    }
    m_previewImage->setPixmap(framed);
}

void ChatInputBar::clear() {
    m_input->clear();
}

void ChatInputBar::restoreText(const QString& text) {
    // Text the user has typed since is never overwritten; only an empty field gets the text back.
    if (!m_input->toPlainText().isEmpty())
        return;
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
}

void ChatInputBar::redrawSendButton() {
    // Text or a picture enables the button, but the colour follows only the text. A picture with
    // an empty field gives an enabled button in the secondary colour.
    m_sendButton->setEnabled(!m_isInputEmpty || m_hasPicture);
    m_sendButton->setColor(m_isInputEmpty ? Tokens::textSecondary : Tokens::textOnPrimary);
}

#include "ChatInputBar.moc"
