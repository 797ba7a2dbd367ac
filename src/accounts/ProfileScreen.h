#pragma once

#include "platform/ui/Screen.h"

#include <QPixmap>

class Label;
class QLineEdit;
class QVBoxLayout;
class TextField;

// Who is signed in, the student's ID-card details kept on this machine, and the
// account entry: "Admin Login" for everyone, "Logout" for a signed-in administrator.
class ProfileScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileScreen)
public:
    // The preference keys of the five ID details, in form order.
    static const QStringList& idKeys();

    explicit ProfileScreen(QWidget* parent = nullptr);

    QString userName() const { return m_userName; }
    bool hasPicture() const { return !m_picture.isNull(); }
    bool isEditing() const { return m_editing; }
    QStringList idTexts() const { return m_idTexts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void checkLoginStatus();
    void loadProfileImage();
    void loadIdDetails();
    void saveIdDetails();
    void logout();

    void redraw();
    QWidget* buildIdCard();
    QWidget* buildIdForm();
    QWidget* buildAccountRow();

    bool m_signedIn = false;
    QString m_userName;
    QPixmap m_picture;
    bool m_editing = false;
    QStringList m_idTexts;
    QList<QLineEdit*> m_fields;

    QVBoxLayout* m_column;
};
