#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class SignInSecrets;
class TVKClient;
class QUrl;
struct TVKIDSession;
struct TVKIDTokens;

// The sign-in window: the browser sign-in ("Войти VK") first; the reserve sign-in with
// login and password appears after the browser gave no token twice. Ends with the result
// 10 after a successful sign-in, the new token then in the client's AccessToken.
class TFormLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int SignedIn = 10;

    // Runs one browser attempt (1 or 2) at the authorization address and gives the address
    // the page ended at; the browser stops by itself at an address that begins with
    // `redirect`.
    using BrowserAttempt = std::function<QString(QWidget* parent, int attempt, const QUrl& url,
                                                 const QString& redirect)>;

    TFormLogin(TVKClient& client, SignInSecrets& secrets, BrowserAttempt browser = {},
               QWidget* parent = nullptr);

    // The reserve sign-in: VK is asked off the window's thread; the dialog closes once VK
    // has given a token.
    void BtnAuthClick();
    void BtnAuthVKClick();  // browser sign-in
    bool ReserveShown() const;
    bool IsSigningIn() const { return signingIn_; }

    QLineEdit* EditLogin = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CheckBoxSavePass = nullptr;
    QCheckBox* CheckBoxSaveToken = nullptr;
    QPushButton* BtnAuth = nullptr;
    QPushButton* BtnAuthVK = nullptr;
    QToolButton* Image2 = nullptr;  // shows the password while pressed
    QLabel* LabelInfoAuth = nullptr;
    QLabel* LabelVersion = nullptr;
    // "Приложение VK и способ входа": the user's own application and its route, shown once
    // the user has one.
    QLabel* LabelOwnApp = nullptr;

private:
    void EditPasswordChange();
    void ShowReserve();
    void ShowFailure();
    void FinishReserveSignIn(const QString& token);
    // The older flow: the token comes in the final address.
    void ImplicitSignIn();
    // VK ID: the final address brings a code, exchanged off the window's thread.
    void VKIDSignIn();
    void FinishVKIDSignIn(const TVKIDTokens& tokens);
    // Stores what the sign-in gave (as the user chose) and closes the window.
    void Finish(const QString& token, const TVKIDSession& session);
    void SetBusy(bool busy);

    TVKClient& client_;
    SignInSecrets& secrets_;
    BrowserAttempt browser_;
    QList<QWidget*> reserveControls_;
    bool signingIn_ = false;
};
