#pragma once

#include "platform/ui/Screen.h"

class Button;
class CheckBox;
class QTimer;
class QVBoxLayout;
class Spinner;
class TextField;

// Where an administrator of the updates feed signs in with e-mail and password.
// An account whose ID token lacks the claim admin: true is signed out again and
// told that it is not an administrator. A successful sign-in is announced
// (AccountEvents::signedIn); the application then starts over so that every
// screen sees the user.
class AuthScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthScreen)
public:
    explicit AuthScreen(QWidget* parent = nullptr);

    bool isInputValid() const { return m_inputValid; }
    bool isLoading() const { return m_loading; }
    bool isConnected() const { return m_connected; }
    bool isPrivacyAccepted() const { return m_privacyAccepted; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildPage();
    void addGreeting(QVBoxLayout* column, QWidget* form);
    void addFields(QVBoxLayout* column, QWidget* form);
    void addLinks(QVBoxLayout* column, QWidget* form);
    void addLoginButton(QVBoxLayout* column, QWidget* form);
    void startConnectionProbe();
    void loaduserData();
    void saveuserData();
    void validateInput();
    // Answers true when the probe address gives status 200 within 3 seconds.
    void checkInternetConnection(std::function<void(bool connected)> done);
    void onLoginPressed();
    void handleAdminSignIn();
    // A sign-in whose token carries no administrator claim: signed out again, and told under the e-mail field.
    void refuseNonAdministrator();
    void openPrivacyPolicy();
    void showNotice(const QString& text);
    void redraw();

    QString m_storedName;
    QString m_storedEmail;
    bool m_inputValid = false;
    bool m_loading = false;
    bool m_privacyAccepted = true;
    QString m_emailError;
    QString m_passwordError;
    bool m_connected = false;

    TextField* m_email = nullptr;
    TextField* m_password = nullptr;
    CheckBox* m_privacy = nullptr;
    Button* m_login = nullptr;
    Spinner* m_loginSpinner = nullptr;
    QTimer* m_probeTimer;
};
