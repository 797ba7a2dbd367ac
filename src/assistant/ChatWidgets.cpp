/*
 * Builds the chat screen's message widgets: a looping dots animation for waiting states, a
 * read-only Markdown text view, and a message bubble that lines up its text, source chips and a
 * time-and-copy footer on the sender's side. A bubble uses a MarkdownView for "gemini" messages
 * and a plain label for every other type. `setText` updates the stored message and whichever view
 * exists, then renames the accessible labels to match. MarkdownView sets its own height from its
 * content, so the bubble grows as a typed answer lengthens. Citation links and source chips both
 * go through `openSource`, which emits the matching source.
 */
#include "assistant/ChatWidgets.h"

#include "assistant/SourceChips.h"
#include "assistant/StudyPrompt.h"

#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Tokens.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

// ---- DotsAnimation ----------------------------------------------------------------------------

DotsAnimation::DotsAnimation(Kind kind, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_color(color)
    , m_animation(new QVariantAnimation(this)) {
    // The animation is decoration only, so clicks reach the widgets underneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // A loop count of -1 repeats forever. `m_phase` sweeps 0 to 1 once per cycle: 1.5 s for the
    // triangle, 1 s for the wave.
    m_animation->setDuration(kind == Kind::Triangle ? 1500 : 1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toReal();
        update();
    });
}

QSize DotsAnimation::sizeHint() const {
    return m_kind == Kind::Triangle ? QSize(64, 64) : QSize(56, 24);
}

// The animation runs only while the widget is visible, so hidden indicators cost no timer ticks.
void DotsAnimation::showEvent(QShowEvent*) {
    m_animation->start();
}

void DotsAnimation::hideEvent(QHideEvent*) {
    m_animation->stop();
}

void DotsAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const QPointF centre = rect().center();
    if (m_kind == Kind::Triangle) {
        // With the 64×64 size hint, the radius is 64 × 0.32 = 20.48. The three corners sit on that
        // circle 120° apart, since 0.866 is about sin 60°.
        const qreal radius = qMin(width(), height()) * 0.32;
        const QPointF corners[3] = {centre + QPointF(0, -radius), centre + QPointF(radius * 0.866, radius * 0.5),
                                    centre + QPointF(-radius * 0.866, radius * 0.5)};
        for (int dot = 0; dot < 3; ++dot) {
            // Each dot is offset by one edge, so the dots stay a third of a lap apart. For
            // example, phase 0.5 and dot 1 give along = 2.5 and from = 2, and InOutCubic of 0.5 is
            // 0.5, which places the dot midway from corner 2 to corner 0.
            const qreal along = std::fmod(m_phase * 3 + dot, 3.0);
            const int from = int(along);
            const qreal t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(along - from);
            const QPointF point = corners[from] + (corners[(from + 1) % 3] - corners[from]) * t;
            painter.drawEllipse(point, 6, 6);
        }
        return;
    }
    for (int dot = 0; dot < 4; ++dot) {
        // Each dot lags the previous one by 0.15 of a cycle. The negative half of the sine is
        // clamped to 0, so every dot rests on the baseline for half its cycle and rises at most 6
        // px.
        const qreal lift = qMax(0.0, qSin((m_phase - dot * 0.15) * 2 * M_PI)) * 6;
        // The offsets (dot − 1.5) × 12 give x = −18, −6, 6 and 18 around the centre.
        painter.drawEllipse(QPointF(centre.x() + (dot - 1.5) * 12, centre.y() + 3 - lift), 4, 4);
    }
}

// ---- MarkdownView -----------------------------------------------------------------------------

namespace {

// A document that loads nothing it names: QTextDocument by itself reads local files and data
// addresses for pictures (a picture of file:///dev/zero never finishes).
class ResourceFreeDocument final : public QTextDocument {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceFreeDocument)
public:
    using QTextDocument::QTextDocument;

protected:
    // Every resource request, such as an image in the Markdown, yields an empty value, so nothing
    // is read from disk or from a data address.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

MarkdownView::MarkdownView(QWidget* parent)
    : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenExternalLinks(false);
    // Clicked links are not followed; they only emit `anchorClicked`, which the message bubble
    // maps to a source.
    setOpenLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The height is fixed from the content by `fitHeight`, while the width follows the bubble.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // A message text, not an input field: no field frame or padding.
    setProperty("frameless", true);
}

void MarkdownView::setMarkdownText(const QString& markdown) {
    // An unchanged text is not parsed again, unless nothing is shown yet.
    if (markdown == m_markdown && !document()->isEmpty())
        return;
    m_markdown = markdown;
    // Parse into a fresh document that no layout watches yet, then swap it in:
    // importing into the shown document relays it out after every inserted block,
    // which is ten times slower and too slow for a frame while an answer is typed.
    auto* fresh = new ResourceFreeDocument(this);
    fresh->setUndoRedoEnabled(false);
    fresh->setDocumentMargin(0);
    fresh->setDefaultFont(font());
    // `MarkdownNoHTML` keeps raw HTML in an answer from being rendered as markup.
    fresh->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                 QTextDocument::MarkdownNoHTML));
    // Code blocks in a monospace box.
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The Markdown import tags code-block paragraphs with a fence or language property; only those
    // blocks get the box and the monospace font.
    for (QTextBlock block = fresh->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(QTextFormat::BlockCodeFence) && !format.hasProperty(QTextFormat::BlockCodeLanguage))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat boxed = format;
        boxed.setBackground(Tokens::codeBackground);
        boxed.setLeftMargin(4);
        boxed.setRightMargin(4);
        cursor.setBlockFormat(boxed);
        // The block format is set before the selection, then the font is merged over the whole
        // block so the other character attributes stay.
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat chars;
        chars.setFont(mono);
        cursor.mergeCharFormat(chars);
    }
    // Before the first layout the viewport has no width, so 480 px is assumed to give the document
    // a usable height at once.
    fresh->setTextWidth(viewport()->width() > 0 ? viewport()->width() : 480);
    // Only documents made here are ours to delete; the widget disposes of its own first one.
    QTextDocument* previous = document();
    const bool ours = previous && previous->parent() == this;
    setDocument(fresh);
    // The old document is deleted only after `setDocument`, so the widget never points at a freed
    // document.
    if (ours)
        delete previous;
    fitHeight();
}

void MarkdownView::fitHeight() {
    const qreal width = viewport()->width() > 0 ? viewport()->width() : 480;
    // The text width is reset only when it changed, because setting it relays out the whole
    // document.
    if (!qFuzzyCompare(document()->textWidth(), width))
        document()->setTextWidth(width);
    const int height = qCeil(document()->size().height()) + 2 * frameWidth();
    // Setting the fixed height only on a change avoids a layout pass on every typed character that
    // does not add a line.
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize MarkdownView::sizeHint() const {
    // The 2 px margin keeps the ideal width from wrapping the last word.
    return {int(document()->idealWidth()) + 2, qCeil(document()->size().height())};
}

QSize MarkdownView::minimumSizeHint() const {
    return {60, qCeil(document()->size().height())};
}

// As in the document, named resources load nothing.
QVariant MarkdownView::loadResource(int, const QUrl&) {
    return {};
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // A new width changes the wrapping, so the height is fitted again after each resize.
    fitHeight();
}

// ---- MessageBubble ----------------------------------------------------------------------------

namespace {

// A bubble whose top corner on the sender's side is square.
class BubbleFrame final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BubbleFrame)
public:
    BubbleFrame(bool user, const QColor& colour, QWidget* parent)
        : QFrame(parent)
        , m_user(user)
        , m_colour(colour) {
        // The ring shows while the text inside has the keyboard focus.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Focus moving into or out of this bubble's subtree repaints it, so the focus ring
            // appears and disappears.
            if (isAncestorOf(old) || isAncestorOf(now))
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset aligns the antialiased edge with pixel centres.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawPath(shape(box));
        if (isAncestorOf(QApplication::focusWidget())) {
            // Two tones, so the ring shows on the indigo bubble and on the pale one alike.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Tokens::primaryDark, 2));
            // The dark ring sits 1 px in and the white ring 3 px in, so the two 2 px strokes lie
            // side by side.
            painter.drawPath(shape(box.adjusted(1, 1, -1, -1)));
            painter.setPen(QPen(Qt::white, 2));
            painter.drawPath(shape(box.adjusted(3, 3, -3, -3)));
        }
    }

private:
    // A rounded box whose top corner on the sender's side is square.
    QPainterPath shape(const QRectF& box) const {
        constexpr qreal r = 14;
        QPainterPath rounded;
        rounded.addRoundedRect(box, r, r);
        QPainterPath corner;
        // A plain r × r square is united into the top corner on the sender's side (right for the
        // student, left otherwise), covering the rounding there.
        corner.addRect(m_user ? QRectF(box.right() - r, box.top(), r, r) : QRectF(box.left(), box.top(), r, r));
        return rounded.united(corner);
    }

    bool m_user;
    QColor m_colour;
};

} // namespace

MessageBubble::MessageBubble(const ChatMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message) {
    setObjectName(QStringLiteral("messageBubble"));
    setProperty("messageType", message.type);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);
    // The column holds the bubble, then the source chips when there are sources, then the footer,
    // each aligned to the sender's side.
    column->addLayout(onSendersSide(buildBubble(), 4));
    if (!message.sources.isEmpty()) {
        auto* chips = new SourceChips(message.sources, this);
        connect(chips, &SourceChips::sourceRequested, this, &MessageBubble::openSource);
        column->addLayout(onSendersSide(chips, 0));
    }
    column->addLayout(buildFooter());
}

QHBoxLayout* MessageBubble::onSendersSide(QWidget* widget, int stretch) const {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // For the student, the stretch goes before the widget and pushes it right; for others it goes
    // after and keeps it left.
    if (m_message.isUser())
        row->addStretch(1);
    row->addWidget(widget, stretch);
    if (!m_message.isUser())
        row->addStretch(1);
    return row;
}

QWidget* MessageBubble::buildBubble() {
    const bool user = m_message.isUser();
    const bool system = m_message.type == QLatin1String("system");
    // Student messages are primary-coloured, "system" messages orange, and any other type the pale
    // tint.
    const QColor colour = user ? Tokens::primary : system ? Tokens::orange100 : Tokens::primaryTint;
    const QColor textColour = user ? Tokens::textOnPrimary : Tokens::textPrimary;
    m_bubble = new BubbleFrame(user, colour, this);
    m_bubble->setObjectName(QStringLiteral("bubble"));
    m_bubble->setMaximumWidth(640);
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    inside->setSpacing(4);
    QPalette palette = m_bubble->palette();
    palette.setColor(QPalette::WindowText, textColour);
    palette.setColor(QPalette::Text, textColour);
    m_bubble->setPalette(palette);

    // An absent `hasImage` counts as no image.
    if (m_message.hasImage.value_or(false)) {
        auto* attached = new Label(QStringLiteral("[Image attached]"), Label::Role::Body, m_bubble);
        attached->setObjectName(QStringLiteral("imageAttachedLabel"));
        attached->setOnColor(user);
        attached->setItalic(true);
        inside->addWidget(attached);
    }
    if (m_message.type == QLatin1String("gemini")) {
        m_markdown = new MarkdownView(m_bubble);
        m_markdown->setObjectName(QStringLiteral("messageText"));
        m_markdown->setPalette(palette);
        if (!m_message.sources.isEmpty()) {
            // Links are made clickable only when there are sources for the citations to point at.
            m_markdown->setTextInteractionFlags(m_markdown->textInteractionFlags() | Qt::LinksAccessibleByMouse |
                                                Qt::LinksAccessibleByKeyboard);
            connect(m_markdown, &QTextBrowser::anchorClicked, this,
                    [this](const QUrl& link) { openSource(citedSource(link.toString()) - 1); });
        }
        showAnswerText(m_message.textOrEmpty());
        inside->addWidget(m_markdown);
    } else {
        m_plain = new Label(QString(), Label::Role::Body, m_bubble);
        m_plain->setOnColor(user);
        m_plain->setObjectName(QStringLiteral("messageText"));
        m_plain->setTextFormat(Qt::PlainText);
        m_plain->setWordWrap(true);
        m_plain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_plain->setText(m_message.textOrEmpty());
        inside->addWidget(m_plain);
    }
    return m_bubble;
}

QHBoxLayout* MessageBubble::buildFooter() {
    auto* footer = new QWidget(this);
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(4);
    auto* time = new Label(chatTimeText(m_message.timestamp), Label::Role::Caption, footer);
    time->setObjectName(QStringLiteral("messageTime"));
    auto* copy = new IconButton(QStringLiteral("content_copy"), QStringLiteral("Copy message"),
                                QStringLiteral("copyButton"), footer, Tokens::textSecondary);
    copy->setIconSize({16, 16});
    copy->setFixedSize(28, 28);
    m_copy = copy;
    nameForReaders();
    // The copy reads `m_message` at click time, so it copies whatever text `setText` last stored,
    // including a partly typed answer.
    connect(copy, &QAbstractButton::clicked, this, [this] { Q_EMIT copyRequested(m_message.textOrEmpty()); });
    line->addWidget(time);
    line->addWidget(copy);
    return onSendersSide(footer, 0);
}

void MessageBubble::setText(const QString& text) {
    // The stored text is updated first, so the copy button and `shownText` follow the typing.
    m_message.text = text;
    if (m_markdown)
        showAnswerText(text);
    else
        m_plain->setText(text);
    nameForReaders();
}

void MessageBubble::showAnswerText(const QString& text) {
    // Without sources there is nothing to cite, and the text is shown as it came.
    m_markdown->setMarkdownText(linkCitations(text, int(m_message.sources.size())));
}

void MessageBubble::openSource(int index) {
    if (index >= 0 && index < m_message.sources.size())
        Q_EMIT sourceRequested(m_message.sources.at(index));
}

void MessageBubble::nameForReaders() {
    // A reader says the message itself, and which message a copy button copies.
    const QString text = m_markdown ? m_markdown->toPlainText().simplified() : m_plain->text().simplified();
    QWidget* shown = m_markdown ? static_cast<QWidget*>(m_markdown) : m_plain;
    shown->setAccessibleName(text);
    if (m_copy) {
        constexpr int excerpt = 40;
        // For a text of 100 characters, the name becomes "Copy message: " plus its first 40
        // characters, trimmed, followed by an ellipsis.
        const QString start = text.size() > excerpt ? text.left(excerpt).trimmed() + QStringLiteral("…") : text;
        m_copy->setAccessibleName(QStringLiteral("Copy message: ") + start);
    }
}

QString MessageBubble::shownText() const {
    // For an answer this is the Markdown source as stored, not the rendered text; for a plain
    // message it is the label's text.
    return m_markdown ? m_message.textOrEmpty() : m_plain->text();
}

#include "ChatWidgets.moc"
