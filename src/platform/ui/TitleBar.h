#pragma once

#include <QWidget>

class IconButton;
class QHBoxLayout;
class Label;

// The 56 px indigo bar at the top of a screen: optional leading control (back
// arrow on pushed screens, or a menu button), the white title, actions at the end.
//
//   auto* bar = new TitleBar(QStringLiteral("DARNU Alerts"), this);
//   auto* share = bar->addAction(QStringLiteral("share"), QStringLiteral("Share"), QStringLiteral("shareButton"));
//   connect(share, &QAbstractButton::clicked, this, [this] { ... });
class TitleBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleBar)
public:
    enum class Back {
        Auto,  // shown when the screen holding the bar is not the bottom of its Navigator
        Shown, // always
        Hidden // never
    };

    explicit TitleBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setTitleBold(bool bold);
    // Centred title instead of start-aligned.
    void setTitleCentered(bool centered);

    // The back arrow calls Navigator::back() (which asks the top screen first).
    void setBack(Back mode);

    // A leading control instead of the back arrow (e.g. the drawer's menu button);
    // emits navigationClicked. An empty name removes it.
    IconButton* setNavigationIcon(const QString& iconName, const QString& accessibleName);

    // A widget before the title (e.g. a status icon). Ownership passes to the bar.
    void addLeadingWidget(QWidget* widget);

    // An icon action at the end, white, in the order added.
    IconButton* addAction(const QString& iconName, const QString& accessibleName, const QString& objectName);
    // Any widget at the end (a compact search field, an animation). Ownership passes to the bar.
    void addTrailingWidget(QWidget* widget);
    // Removes and deletes every action and trailing widget (e.g. when a mode changes).
    void clearActions();

Q_SIGNALS:
    void navigationClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateBack();

    Back m_backMode = Back::Auto;
    IconButton* m_back;
    IconButton* m_navigation = nullptr;
    Label* m_title;
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
};
