#pragma once

#include <QWidget>

class QLabel;
class Label;

// The empty state, centred in the free space: the picture ":/assets/empty.png"
// (40 % of the window's width by 20 % of its height, aspect kept; nothing drawn
// when the asset is missing, or when the state is told to go without it) and an
// optional text under it.
class EmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)
public:
    explicit EmptyState(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Shown by default; some screens say their empty state in words alone.
    void setPictureShown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateImage();

    QLabel* m_image;
    Label* m_text;
    bool m_pictureShown = true;
};
