#pragma once

#include <QCheckBox>

// A check box with the kit's focus ring: 2 px round the box, dark indigo on light surfaces and white
// on coloured ones (setOnColor), so the keyboard's place shows on both (a check box without text of
// its own would otherwise show none).
class CheckBox final : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckBox)
public:
    CheckBox(const QString& accessibleName, const QString& objectName, QWidget* parent = nullptr);

    // For a check box on a dark or coloured background: the focus ring is white.
    void setOnColor(bool onColor);
};
