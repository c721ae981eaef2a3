#pragma once

#include "common/crypter.h"
#include "common/secret_store.h"
#include "vkapi/vkid_sign_in.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// What the start found of the sign-in kept from an earlier run.
struct TKeptSignIn {
    enum Outcome {
        SignedIn,  // a usable token, and what renews it when VK ID gave it
        None,      // nothing usable kept: the user signs in
        Refused,   // the secret store is locked and the user said no to unlocking it
        NoAnswer,  // the secret store did not answer in time (a prompt may still be open)
    } outcome = None;
    QString token;
    TVKIDSession session;
};

// Keeps the sign-in's secrets (the access token, VK ID's refresh token, the reserve sign-in's
// password) in the desktop's secret store. Only when no store answers on this desktop are they
// kept scrambled in the settings file, as earlier versions kept them, and the user is told
// once. Values found scrambled in the settings file move into the store and leave the file.
// Nothing here waits: every answer comes later on the window's thread, so a locked store that
// prompts for its password holds back neither the window nor publishing.
class SignInSecrets : public QObject {
    Q_OBJECT
public:
    enum class Keeping { NotYetKnown, SecretStore, SettingsFile };

    // Without a store of its own it uses the desktop's, under the name "Skedlo".
    explicit SignInSecrets(TCrypter crypter, std::unique_ptr<SecretStore> store = nullptr,
                           QObject* parent = nullptr);
    ~SignInSecrets() override;

    // "SaveToken": the user asked to be signed in automatically at the next start.
    static bool SignInKept();

    // Moves the scrambled values of the settings file into the store (once per run, before
    // the first read); each leaves the file when the store has it.
    void MoveScrambledValues();
    // The kept sign-in; `done` hears once.
    void LoadSignIn(std::function<void(const TKeptSignIn&)> done);
    // The reserve sign-in's remembered password ("Запомнить пароль"); empty when none.
    void ReadPassword(std::function<void(const QString&)> done);

    // After a sign-in: kept for the next start when `save` is on, otherwise every kept part
    // of an earlier sign-in goes. "SaveToken" follows `save`.
    void KeepSignIn(const QString& token, const TVKIDSession& session, bool save);
    void KeepPassword(const QString& password);
    // Signing out: the token, the refresh token and the password go from every place.
    void ForgetAll();

    Keeping Where() const { return keeping_; }
    // No job of the store waits for its answer.
    bool Idle() const;
    // What the user was not yet told (the fallback, a secret that could not be kept or
    // removed); each is also in the work log.
    QStringList TakeNotices();

signals:
    // TakeNotices has something new.
    void noticesWaiting();
    // The store answered every job it had, those past their time limit included.
    void storeAnswered();

private:
    struct TSecretName {
        QString inStore;
        QString setting;   // the scrambled settings value of earlier versions
        QString keptFlag;  // the Boolean setting that says it is kept
    };
    struct TReadAnswer {
        QString value;
        TKeptSignIn::Outcome unavailable = TKeptSignIn::None;  // Refused or NoAnswer
    };
    static TKeptSignIn Unavailable(const TReadAnswer& answer);
    static const TSecretName& Token();
    static const TSecretName& RefreshToken();
    static const TSecretName& Password();

    void Read(const TSecretName& name, std::function<void(const TReadAnswer&)> done);
    void Put(const TSecretName& name, const QString& value);
    void Remove(const TSecretName& name);
    QString ReadScrambled(const TSecretName& name) const;
    void StoreWorks();
    void FallBackToSettingsFile();
    // The store kept or removed nothing: the value must not be read back at the next start.
    void NotKept(const TSecretName& name, const QString& error, bool removing);
    void Tell(const QString& text);

    TCrypter crypter_;
    Keeping keeping_ = Keeping::NotYetKnown;
    bool moved_ = false;
    QHash<QString, QString> known_;  // values known in this run, by their name in the store
    QStringList untold_;
    std::unique_ptr<SecretStore> store_;  // last: it goes first, with its pending answers
};
