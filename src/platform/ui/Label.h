#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QVarLengthArray>

// Text in one of the type roles of the theme. Plain text always, so "&" and "<"
// show exactly as given.
class Label final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Label)
public:
    enum class Role {
        Headline,   // 22 px medium: page headings
        Title,      // 18 px medium: card and dialog titles
        Heading,    // 16 px bold, dark indigo: section headings
        Body,       // 14 px regular, primary text
        BodyStrong, // 14 px bold
        Secondary,  // 14 px, secondary text colour
        Caption,    // 12 px, secondary text colour
    };

    explicit Label(const QString& text = {}, Role role = Role::Body, QWidget* parent = nullptr);

    // Hides QLabel::setText/text so elision keeps the whole text; use a Label* to call them.
    void setText(const QString& text);
    QString text() const { return m_fullText; }

    void setRole(Role role);
    Role role() const { return m_role; }
    // White text, for labels on coloured cards and bars.
    void setOnColor(bool onColor);
    void setItalic(bool italic);
    // One line, cut with "…" to the available width instead of growing.
    void setElided(bool elided);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Kept for the widths asked while the text and its look stay: layouts ask a wrapped
    // label the same question many times, and each answer lays the text out anew.
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Selectable text offers "Copy" (the selection, or the whole text when nothing is selected)
    // and "Select All"; Qt's own menu appears only once the text was clicked.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What a wrapped label's height depends on besides the width.
    struct Wrapping {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        int minimumWidth = 0;
        bool operator==(const Wrapping&) const = default;
    };
    Wrapping wrapping() const;
    void updateElision();
    int fullTextWidth() const;

    Role m_role;
    bool m_elided = false;
    QString m_fullText;
    mutable int m_fullTextWidth = -1; // in the current font; -1 until measured
    mutable Wrapping m_heightsWrapping;
    mutable QVarLengthArray<QPair<int, int>, 4> m_heights; // width, height
};
