/*
 * The administrator sign-in screen builds a form over a painted gradient: e-mail and password
 * fields, a privacy checkbox with a policy link, and a login button. The button's state follows
 * the field contents, a repeating connectivity probe and a loading flag. On construction the
 * screen reads the stored name and e-mail, and hands over to the profile screen when a signed-in
 * user has both. A press checks privacy and connectivity, then signs in. The answer either refuses
 * a non-administrator by signing out, saves the user and announces the sign-in, or sets field
 * error text. Every state change ends in redraw, which copies the member flags onto the widgets.
 */
#include "accounts/AuthScreen.h"

#include "accounts/AccountEvents.h"
#include "accounts/AccountsLog.h"
#include "accounts/ProfileScreen.h"
#include "cloud/FirebaseAuth.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ClickableText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// A probe starts every 3 s and may itself take up to 3 s, so a slow answer can arrive after the
// next probe has begun.
constexpr int ProbeIntervalMs = 3000;
constexpr int ProbeTimeoutMs = 3000;

// Shown in the light message bar, both on the press and again before sign-in.
const QString PrivacyMessage = QStringLiteral("Please accept the Terms, Conditions & the privacy policy to continue.");
const QString NoInternetMessage = QStringLiteral("No internet connection. Please check your network and try again.");
const QString NotAdministratorMessage = QStringLiteral("This account is not an administrator.");

// White text on the gradient that acts on click, Enter or Space: the "Forgot Password?"
// button and the underlined acceptance text.
class TextAction final : public ClickableText {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextAction)
public:
    TextAction(const QString& text, bool underlined, std::function<void()> onClick, QWidget* parent)
        : ClickableText(text, Tokens::textOnPrimary, Tokens::textOnPrimary, std::move(onClick), parent) {
        setAccessibleName(text);
        QFont font = Theme::font(14, QFont::Medium);
        font.setUnderline(underlined);
        setFont(font);
    }

    // The text size plus 8 px of width and 12 px of height, so the click target is a little larger
    // than the glyphs.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 12); }
};

// A field with its hint inside and an icon before the text; its error line shows white on the gradient.
TextField* inputField(const QString& hint, const QString& icon, const QString& objectName, QWidget* parent) {
    // Made with an empty label; the hint serves as both the placeholder and the accessible name
    // instead.
    auto* field = new TextField(QString(), objectName, parent);
    field->edit()->setAccessibleName(hint);
    field->edit()->setPlaceholderText(hint);
    field->edit()->setMinimumHeight(44);
    field->setLeadingIcon(icon);
    field->setOnColor(true);
    return field;
}

} // namespace

AuthScreen::AuthScreen(QWidget* parent)
    : Screen(parent)
    , m_probeTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("authScreen"));
    setAccessibleName(QStringLiteral("Admin Login"));
    auto* scaffold = new Scaffold(this);
    scaffold->setBody(buildPage());

    // Runs before any signal is connected; if a user is already signed in, it only schedules the
    // switch to the profile screen.
    loaduserData();
    connect(m_email->edit(), &QLineEdit::textChanged, this, &AuthScreen::validateInput);
    connect(m_password->edit(), &QLineEdit::textChanged, this, &AuthScreen::validateInput);
    startConnectionProbe();
    // redraw dereferences the widgets that buildPage made, so it must come after it. With both
    // fields empty, m_inputValid is still false and the button starts disabled.
    redraw();
}

QWidget* AuthScreen::buildPage() {
    auto* page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("authPage"));
    // The gradient of the screen shows through the scrolling column.
    page->showScreenBackground();

    auto* form = new QWidget(page->content());
    form->setObjectName(QStringLiteral("authForm"));
    // Caps the form at 420 px; the stretches added below take up the width beyond that.
    form->setMaximumWidth(420);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(12);
    addGreeting(column, form);
    addFields(column, form);
    addLinks(column, form);
    column->addSpacing(8);
    addLoginButton(column, form);

    // With a stretch above and one below the centred row, the form sits in the vertical middle
    // when the page is taller than the form.
    page->contentLayout()->addStretch();
    // Full width up to its maximum, centred beyond.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // With factors 1:100:1 the form gets nearly all of the spare width until it reaches 420 px;
    // past that, the two side stretches share the remainder equally.
    centred->addWidget(form, 100);
    centred->addStretch(1);
    page->contentLayout()->addLayout(centred);
    page->contentLayout()->addStretch();
    return page;
}

void AuthScreen::addGreeting(QVBoxLayout* column, QWidget* form) {
    auto* icon = new QLabel(form);
    icon->setObjectName(QStringLiteral("authAppIcon"));
    icon->setAccessibleName(QStringLiteral("Tavrin"));
    // Scales to 96 logical pixels times the device ratio and tags the pixmap with that ratio, so
    // on a 2x screen a 192 px image draws at 96 logical pixels without blur.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap(QStringLiteral(":/assets/app_icon.png"))
                         .scaled(QSize(96, 96) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    icon->setPixmap(pixmap);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* welcome = new Label(QStringLiteral("Welcome,"), Label::Role::Headline, form);
    welcome->setObjectName(QStringLiteral("welcomeText"));
    welcome->setOnColor(true);
    column->addWidget(welcome);
    auto* glad = new Label(QStringLiteral("Glad to see you!"), Label::Role::Title, form);
    glad->setObjectName(QStringLiteral("gladText"));
    glad->setOnColor(true);
    column->addWidget(glad);
    column->addSpacing(12);
}

void AuthScreen::addFields(QVBoxLayout* column, QWidget* form) {
    // Made in reading order, which is also the Tab order.
    m_email = inputField(QStringLiteral("Email Address"), QStringLiteral("email"), QStringLiteral("emailField"), form);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(m_email);

    m_password = inputField(QStringLiteral("Password"), QStringLiteral("lock"), QStringLiteral("passwordField"), form);
    m_password->edit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_password->setPasswordMode(true);
    column->addWidget(m_password);
}

void AuthScreen::addLinks(QVBoxLayout* column, QWidget* form) {
    auto* forgot = new TextAction(
        QStringLiteral("Forgot Password?"), false,
        [this] {
            Dialog::information(this, QStringLiteral("Contact Developer"),
                                QStringLiteral("Please contact the developer to reset your password."));
        },
        form);
    forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
    column->addWidget(forgot, 0, Qt::AlignRight);

    auto* privacyRow = new QHBoxLayout;
    privacyRow->setSpacing(8);
    m_privacy = new CheckBox(QStringLiteral("I accept the Privacy Policy"), QStringLiteral("privacyCheckBox"), form);
    m_privacy->setOnColor(true);
    // m_privacyAccepted starts true, so the box begins checked; the lambda keeps the flag in step
    // with every toggle.
    m_privacy->setChecked(m_privacyAccepted);
    connect(m_privacy, &QCheckBox::toggled, this, [this](bool checked) { m_privacyAccepted = checked; });
    privacyRow->addWidget(m_privacy);
    // Clicking the underlined text opens the policy in the browser instead of toggling the box
    // beside it, although both carry the same words.
    auto* policy = new TextAction(
        QStringLiteral("I accept the Privacy Policy"), true, [this] { openPrivacyPolicy(); }, form);
    policy->setObjectName(QStringLiteral("privacyPolicyLink"));
    policy->setAccessibleName(QStringLiteral("I accept the Privacy Policy"));
    privacyRow->addWidget(policy);
    privacyRow->addStretch();
    column->addLayout(privacyRow);
}

void AuthScreen::addLoginButton(QVBoxLayout* column, QWidget* form) {
    m_login = new Button(QStringLiteral("Admin Login"), Button::Kind::Filled, QStringLiteral("adminLoginButton"), form);
    m_login->setMinimumHeight(48);
    connect(m_login, &QAbstractButton::clicked, this, &AuthScreen::onLoginPressed);
    // The spinner lives in a layout inside the button, centred over it; redraw blanks the label
    // while it turns.
    auto* spinnerLayout = new QHBoxLayout(m_login);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    m_loginSpinner = new Spinner(m_login, 24);
    m_loginSpinner->setObjectName(QStringLiteral("loginSpinner"));
    m_loginSpinner->setColor(Tokens::textOnPrimary);
    spinnerLayout->addWidget(m_loginSpinner, 0, Qt::AlignCenter);
    m_loginSpinner->hide();
    column->addWidget(m_login);
}

void AuthScreen::startConnectionProbe() {
    // An immediate first probe lets m_connected become true before the first 3 s tick; until some
    // answer arrives, it stays false.
    checkInternetConnection([this](bool connected) { m_connected = connected; });
    m_probeTimer->setObjectName(QStringLiteral("probeTimer"));
    m_probeTimer->setInterval(ProbeIntervalMs);
    // Probes may overlap; whichever finishes last sets the state.
    connect(m_probeTimer, &QTimer::timeout, this,
            [this] { checkInternetConnection([this](bool connected) { m_connected = connected; }); });
    m_probeTimer->start();
}

void AuthScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Tokens::primaryNight);
    gradient.setColorAt(1, Tokens::primaryBlack);
    painter.fillRect(rect(), gradient);
}

void AuthScreen::loaduserData() {
    m_storedName = Preferences::getString(QStringLiteral("userName")).value_or(QString());
    m_storedEmail = Preferences::getString(QStringLiteral("userEmail")).value_or(QString());
    const auto user = FirebaseAuth::instance().currentUser();
    // All three are required: a signed-in user alone, or a single stored string, counts as not
    // logged in.
    if (user && !m_storedName.isEmpty() && !m_storedEmail.isEmpty()) {
        qCDebug(lcAccounts).noquote() << QStringLiteral("User is logged in: ") + user->email.value_or(QString());
        // Replaced once it is on the stack, on the next turn.
        QTimer::singleShot(0, this, [this] {
            if (Navigator* nav = navigator())
                nav->replaceNew<ProfileScreen>();
        });
        return;
    }
    qCDebug(lcAccounts).noquote() << QStringLiteral("User is not logged in or missing data");
    // Both keys are removed together, so half-saved data, such as a name without an e-mail, never
    // carries over to the next start.
    Preferences::remove(QStringLiteral("userName"));
    Preferences::remove(QStringLiteral("userEmail"));
    m_storedName.clear();
    m_storedEmail.clear();
}

void AuthScreen::saveuserData() {
    const auto user = FirebaseAuth::instance().currentUser();
    // Without a current user nothing is written, and earlier preferences stay as they were.
    if (!user)
        return;
    // A missing display name or e-mail is stored as an empty string, and loaduserData then treats
    // the next start as not logged in.
    m_storedName = user->displayName.value_or(QString());
    m_storedEmail = user->email.value_or(QString());
    Preferences::setString(QStringLiteral("userName"), m_storedName);
    Preferences::setString(QStringLiteral("userEmail"), m_storedEmail);
}

void AuthScreen::validateInput() {
    // White space counts as content.
    m_inputValid = !m_email->text().isEmpty() && !m_password->text().isEmpty();
    redraw();
}

void AuthScreen::checkInternetConnection(std::function<void(bool connected)> done) {
    HttpOptions options;
    options.timeoutMs = ProbeTimeoutMs;
    // Only status 200 counts as connected, so a redirect, a 204 or a timeout all read as offline.
    const QUrl probe(Settings::value(QStringLiteral("services.connectivity_probe")));
    // With this screen as the context, an answer that comes after it closed is dropped.
    HttpClient::shared().get(
        probe, this, [done = std::move(done)](const HttpResponse& response) { done(response.status == 200); }, options);
}

void AuthScreen::onLoginPressed() {
    // Privacy is checked first, without any network traffic.
    if (!m_privacyAccepted) {
        showNotice(PrivacyMessage);
        return;
    }
    // This probe's answer is never written to m_connected, so a press proceeds only when both this
    // probe and the latest timer probe report a connection.
    checkInternetConnection([this](bool connected) {
        if (!connected) {
            showNotice(NoInternetMessage);
            return;
        }
        handleAdminSignIn();
    });
}

void AuthScreen::handleAdminSignIn() {
    // The latest timer probe decides here, not the one the press just ran.
    if (!m_connected) {
        showNotice(NoInternetMessage);
        return;
    }
    // Checked again because the box can be unchecked while the press's probe is still in flight.
    if (!m_privacyAccepted) {
        showNotice(PrivacyMessage);
        return;
    }
    // The loading flag disables the button and shows the spinner, which blocks a second press
    // until the callback clears it.
    m_loading = true;
    redraw();
    FirebaseAuth::instance().signIn(
        m_email->text(), m_password->text(), this, [this](const std::optional<CloudError>& error) {
            // A success without the administrator claim goes to the refusal first, so saveuserData
            // and signedIn only ever run for administrators.
            if (!error && !FirebaseAuth::instance().isAdministrator()) {
                refuseNonAdministrator();
            } else if (!error) {
                saveuserData();
                Preferences::setBool(QStringLiteral("isEmailLogin"), true);
                Q_EMIT AccountEvents::instance().signedIn();
            } else if (error->code == QLatin1String("not-configured")) {
                // Not an answer of the authentication service: logged only.
                qCWarning(lcAccounts).noquote() << QStringLiteral("Sign-in failed: ") + error->toString();
            } else {
                qCDebug(lcAccounts).noquote() << QStringLiteral("Sign-in failed: ") + error->code;
                // Only these two codes get their own text; any other code shows the generic
                // message under the e-mail field.
                if (error->code == QLatin1String("user-not-found"))
                    m_emailError = QStringLiteral("No user found for that email.");
                else if (error->code == QLatin1String("wrong-password"))
                    m_passwordError = QStringLiteral("Wrong password provided for that user.");
                else
                    m_emailError = QStringLiteral("An error occurred. Please try again.");
            }
            // Reached on every branch, so the spinner stops and the button re-enables whatever the
            // outcome.
            m_loading = false;
            redraw();
        });
}

void AuthScreen::refuseNonAdministrator() {
    // Any account can be made with the project's public key; only the claim makes an administrator. The
    // session ends here, so nothing else in the app sees this account signed in.
    qCDebug(lcAccounts).noquote() << QStringLiteral("Sign-in refused: the account is not an administrator");
    // A failed sign-out is only reported; the user still sees the not-administrator message.
    FirebaseAuth::instance().signOut(this, [](const std::optional<CloudError>& error) {
        if (error)
            reportUncaught(QStringLiteral("AuthScreen.refuseNonAdministrator"), error->toString());
    });
    // Shown under the e-mail field by the redraw that the sign-in callback runs next.
    m_emailError = NotAdministratorMessage;
}

void AuthScreen::openPrivacyPolicy() {
    const QString address =
        Settings::address(QStringLiteral("product.maker_website"), QStringLiteral("/privacy-policies.html"));
    const QUrl url(address);
    QString error;
    // launchExternal runs only when canLaunch says yes; either failure is reported along with the
    // address.
    if (!Platform::launcher().canLaunch(url) || !Platform::launcher().launchExternal(url, &error))
        reportUncaught(QStringLiteral("AuthScreen.privacyPolicy"), QStringLiteral("Could not launch ") + address);
}

void AuthScreen::showNotice(const QString& text) {
    // Dark text on white, unlike the usual dark bar.
    MessageBar::show(this, text, {.light = true});
}

void AuthScreen::redraw() {
    m_email->setError(m_emailError);
    m_password->setError(m_passwordError);

    // The button is enabled only when both fields have text and no sign-in is in flight.
    m_login->setEnabled(m_inputValid && !m_loading);
    // The label is blank while loading, so only the spinner shows on the button.
    m_login->setLabel(m_loading ? QString() : QStringLiteral("Admin Login"));
    // Set on every redraw so that screen readers still announce the button while its label is
    // blank.
    m_login->setAccessibleName(QStringLiteral("Admin Login"));
    m_loginSpinner->setVisible(m_loading);
}

#include "AuthScreen.moc"
