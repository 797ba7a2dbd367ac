#pragma once

#include "platform/ui/Screen.h"

class Button;
class Label;
class QCheckBox;
class QLineEdit;
class QTimer;
class Spinner;

// Where an administrator of the updates feed signs in with e-mail and password.
// A successful sign-in is announced (AccountEvents::signedIn); the application
// then starts over so that every screen sees the user.
class AuthScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthScreen)
public:
    explicit AuthScreen(QWidget* parent = nullptr);

    bool isInputValid() const { return m_inputValid; }
    bool isLoading() const { return m_loading; }
    bool isConnected() const { return m_connected; }
    bool isPrivacyAccepted() const { return m_privacyAccepted; }
    bool isPasswordHidden() const { return m_passwordHidden; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loaduserData();
    void saveuserData();
    void validateInput();
    // Answers true when the probe address gives status 200 within 3 seconds.
    void checkInternetConnection(std::function<void(bool connected)> done);
    void onLoginPressed();
    void handleAdminSignIn();
    void openPrivacyPolicy();
    void showNotice(const QString& text);
    void redraw();

    QString m_storedName;
    QString m_storedEmail;
    bool m_inputValid = false;
    bool m_loading = false;
    bool m_privacyAccepted = true;
    bool m_passwordHidden = true;
    QString m_emailError;
    QString m_passwordError;
    bool m_connected = false;

    QLineEdit* m_email;
    QLineEdit* m_password;
    QAction* m_reveal;
    Label* m_emailErrorLabel;
    Label* m_passwordErrorLabel;
    QCheckBox* m_privacy;
    Button* m_login;
    Spinner* m_loginSpinner;
    QTimer* m_probeTimer;
};
