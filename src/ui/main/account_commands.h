#pragma once

#include <QObject>
#include <QString>

class QWidget;
class SignInSecrets;
class TPostController;
struct TKeptSignIn;

// The window's side of the sign-in: the one kept from an earlier run, changing the account,
// signing out, the rights VK gave, and what publishing waits for meanwhile. The controller
// holds the token's use; this asks and tells.
class TAccountCommands : public QObject {
    Q_OBJECT
public:
    TAccountCommands(TPostController& controller, SignInSecrets& secrets, QWidget* window);

    // Reads the sign-in kept from an earlier run without holding the window back: until it is
    // there publishing waits. Also the command "Прочитать вход из хранилища паролей".
    void LoadKeptSignIn();
    // "Сменить учетную запись": the sign-in window, without an owner, as at start.
    void ChangeAccount();
    // The sign-in window gave a token (any of its ways).
    void TakeNewSignIn();
    // Asks VK which rights the token has; a missing right is told once per sign-in.
    void StartRightsCheck();
    // "Выйти из учетной записи", after asking.
    void SignOut();
    // VK refused the token and it cannot be renewed: asked once per token.
    void AskToSignInAgain();
    // Why publishing waits for the sign-in; empty when it does not.
    QString SignInWaitText() const;
    // Whether "Прочитать вход из хранилища паролей" can help now.
    bool MayRereadKept() const;
    // Reports this run to VK's application statistics, once, a while after the start.
    void StartVisitorReport();
    // The program is ending: nothing more is asked or reported.
    void Terminate() { terminating_ = true; }

signals:
    // What SignInWaitText says may have changed.
    void stateChanged();
    void notified(const QString& title, const QString& text);

private:
    // A sign-in or sign-out of the user: a kept sign-in still being read no longer counts.
    void SettleSignIn();
    void OnKeptSignIn(const TKeptSignIn& kept);
    void OnRightsChecked();

    TPostController& controller_;
    SignInSecrets& secrets_;
    QWidget* window_;
    // Where the kept sign-in stands: not asked for, being read, or the store's refusal or
    // silence (TKeptSignIn's outcome).
    enum class KeptSignInState { Settled, Reading, Refused, NoAnswer };
    KeptSignInState keptState_ = KeptSignInState::Settled;
    quint64 keptReading_ = 0;  // which reading of the kept sign-in counts
    bool retryWhenStoreAnswers_ = false;
    bool visitReported_ = false;
    bool terminating_ = false;
    int rightsTold_ = 0;        // the missing rights the user was told of (VK's bits)
    QString askedToSignInFor_;  // the token VK refused that the user was asked about
    static constexpr int kVisitorReportDelayMs = 20000;
};
