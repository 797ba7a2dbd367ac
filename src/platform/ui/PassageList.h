#pragma once

#include <QList>
#include <QListView>
#include <QString>

class QStandardItem;
class QStandardItemModel;

// A list of found passages (search results): each entry a bold title, a caption and a passage in
// which some runs are bold (the words that matched), wrapped to the width. Headings start a
// section of their own; notes are entries that do nothing when activated. A click, Enter or
// Return on an entry emits entryActivated. Assistive technology sees a list whose items are
// named "title, caption: passage".
//
//   auto* list = new PassageList(this);
//   list->setEntries({{QStringLiteral("Unit 1.pdf"), QStringLiteral("Page 3"), {{"a "}, {"tree", true}}}});
class PassageList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PassageList)
public:
    struct Run {
        QString text;
        bool bold = false;

        bool operator==(const Run&) const = default;
    };
    enum class Kind { Entry, Heading, Note };
    struct Entry {
        QString title;
        QString caption;
        QList<Run> passage;
        Kind kind = Kind::Entry;

        bool operator==(const Entry&) const = default;
    };

    // What the model holds besides the title (Qt::DisplayRole) and the accessible name.
    enum Role { CaptionRole = Qt::UserRole + 1, PassageRole /* rich text */, KindRole };

    explicit PassageList(QWidget* parent = nullptr);

    // Shows `entries`, changing only the rows that differ from those shown.
    void setEntries(const QList<Entry>& entries);
    int count() const;
    // Keeps the rows at most `maxWidth` wide, centred, with at least `margin` on each side.
    void setReadableWidth(int maxWidth, int margin);
    // The passage as rich text: the runs escaped, the bold ones in <b>.
    static QString passageHtml(const QList<Run>& passage);

Q_SIGNALS:
    // `row` is the entry's position in the list given to setEntries.
    void entryActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void activate(const QModelIndex& index);
    static QStandardItem* itemFor(const Entry& entry);

    void applyReadableWidth();

    QStandardItemModel* m_model;
    QList<Entry> m_entries;
    int m_maxWidth = 0; // 0: the whole width
    int m_margin = 0;
};
