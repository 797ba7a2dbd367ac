#pragma once

#include <QWidget>

class Navigator;

// While one lives, the next Screen built without a parent takes `parent` as its parent from its first line
// (Navigator::pushNew and replaceNew build their screens so).
class NewScreenParent final {
    Q_DISABLE_COPY_MOVE(NewScreenParent)
public:
    explicit NewScreenParent(QWidget* parent);
    ~NewScreenParent();
    // The parent for the screen being built now, once; null when none was asked for.
    static QWidget* take();

private:
    QWidget* m_previous;
};

// A full-window page on the navigation stack. Holds its own state and redraws from it.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);

    // Asked when the user goes back (Escape, Alt+Left, mouse back button, the
    // title bar's back control). Return false to refuse the close, e.g. to
    // leave search or selection mode instead.
    virtual bool handleBackRequest() { return true; }

    // The stack this screen is on, or the one of the screen it is shown inside (a home destination);
    // null before it, or the screen holding it, is pushed.
    Navigator* navigator() const;

    enum class Background { White, Lavender };
    // White by default; lavender where a page asks for it (FAQ).
    void setBackground(Background background);
};
