// The sign-in's secrets with a real Secret Service: gnome-keyring on a session bus of the
// test's own (tests/support/with_keyring.sh). Each test keeps its secrets under a service name
// of its own, so the tests of one run do not see each other's.

#include "common/secret_store.h"
#include "common/settings_store.h"
#include "common/sign_in_secrets.h"
#include "support/secrets_wait.h"
#include "support/temp_home.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QUuid>

namespace {

class KeyringSignInTest : public TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("SKEDLO_IN_KEYRING_SESSION"))
            << "run under tests/support/with_keyring.sh";
    }
    // One start of the program: its own view of the store.
    std::unique_ptr<SignInSecrets> Start(int timeLimitMs = 8000) {
        return std::make_unique<SignInSecrets>(
            crypter, std::make_unique<SecretStore>(nullptr, service, timeLimitMs));
    }
    // What the store holds under a name, asked directly.
    TSecretResult InStore(const QString& name) { return ReadFromStore(service, name); }
    QStringList Keys() const {
        return {"CrypterKey=sz:" + kKey, "CrypterReplacements=sz:" + kReplacements};
    }

    const QString kKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop");
    const QString kReplacements = QStringLiteral("!;,");
    const TCrypter crypter{kKey, kReplacements};
    const QString service = "SkedloTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// What earlier versions kept scrambled in the settings file moves into the store at the first
// start and leaves the file; the next start reads it from the store.
TEST_F(KeyringSignInTest, ScrambledValuesMoveIntoTheStoreAndLeaveTheFile) {
    home.WriteSettings(Keys() + QStringList{"SaveToken=dword:1", "SavePass=dword:1",
                                            "Token=sz:" + crypter.EncPass("vk1.a.kept-token"),
                                            "RefreshToken=sz:" + crypter.EncPass("vk2.r.kept"),
                                            "pass=sz:" + crypter.EncPass("kept-password"),
                                            "DeviceId=sz:device-7", "TokenExpires=sz:1797000000"});
    {
        auto first = Start();
        const TKeptSignIn kept = LoadKept(*first);
        EXPECT_EQ(kept.outcome, TKeptSignIn::SignedIn);
        EXPECT_EQ(kept.token, "vk1.a.kept-token");
        EXPECT_EQ(kept.session.refreshToken, "vk2.r.kept");
        WaitForSecrets(*first);
        EXPECT_EQ(first->Where(), SignInSecrets::Keeping::SecretStore);
        EXPECT_TRUE(first->TakeNotices().isEmpty());
    }
    for (const char* name : {"Token", "RefreshToken", "pass"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(ReadRegBool("SaveToken"));
    EXPECT_EQ(InStore("token").value, "vk1.a.kept-token");

    auto next = Start();
    const TKeptSignIn kept = LoadKept(*next);
    EXPECT_EQ(kept.outcome, TKeptSignIn::SignedIn);
    EXPECT_EQ(kept.token, "vk1.a.kept-token");
    EXPECT_EQ(kept.session.refreshToken, "vk2.r.kept");
    EXPECT_EQ(kept.session.deviceId, "device-7");
    EXPECT_EQ(kept.session.expiresAt, 1797000000);
    EXPECT_EQ(ReadKeptPassword(*next), "kept-password");
}

// An account change replaces what is kept, also when it ends while the values of an earlier
// version are still on their way into the store; "not kept" and signing out remove it all.
TEST_F(KeyringSignInTest, AnAccountChangeReplacesTheSecretsAndSigningOutRemovesThem) {
    home.WriteSettings(Keys() + QStringList{"SaveToken=dword:1",
                                            "Token=sz:" + crypter.EncPass("vk1.a.old-account"),
                                            "RefreshToken=sz:" + crypter.EncPass("vk2.r.old")});
    auto secrets = Start();
    secrets->MoveScrambledValues();
    secrets->KeepSignIn("vk1.a.new-account", {"vk2.r.new", "device-2", 1797000100}, true);
    secrets->KeepPassword("пароль с ё");  // the store keeps any text, unlike the scrambler
    WriteRegBool("SavePass", true);
    WaitForSecrets(*secrets);
    {
        auto next = Start();
        const TKeptSignIn kept = LoadKept(*next);
        EXPECT_EQ(kept.token, "vk1.a.new-account");
        EXPECT_EQ(kept.session.refreshToken, "vk2.r.new");
        EXPECT_EQ(ReadKeptPassword(*next), "пароль с ё");
    }
    EXPECT_FALSE(home.HasSetting("Token"));

    // Signed in without "Входить автоматически": nothing of the sign-in stays.
    secrets->KeepSignIn("vk1.a.third", {"vk2.r.third", "device-3", 1}, false);
    WaitForSecrets(*secrets);
    EXPECT_EQ(InStore("token").outcome, TSecretResult::NotFound);
    EXPECT_EQ(InStore("refresh-token").outcome, TSecretResult::NotFound);

    secrets->KeepSignIn("vk1.a.fourth", {"vk2.r.fourth", "device-4", 1}, true);
    secrets->ForgetAll();
    WaitForSecrets(*secrets);
    for (const char* name : {"token", "refresh-token", "password"})
        EXPECT_EQ(InStore(QString::fromLatin1(name)).outcome, TSecretResult::NotFound) << name;
    for (const char* name : {"Token", "RefreshToken", "pass", "DeviceId", "TokenExpires"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
    auto after = Start();
    EXPECT_EQ(LoadKept(*after).outcome, TKeptSignIn::None);
}

// Locks the store's collection, as the desktop does after a while or at a new session.
void LockTheStore() {
    QProcess dbus;
    dbus.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                             "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                             "array:objpath:/org/freedesktop/secrets/collection/login"});
    ASSERT_TRUE(dbus.waitForFinished(10000));
    ASSERT_EQ(dbus.exitCode(), 0) << dbus.readAllStandardError().toStdString();
}

// A locked store that asks for its password (here nobody answers its prompt): the main window
// opens at once, publishing waits, and the status bar and the tray say why.
TEST_F(KeyringSignInTest, ALockedStoreHoldsPublishingBackButNotTheWindow) {
    home.WriteSettings(Keys() + QStringList{"SaveToken=dword:1"});
    {
        auto secrets = Start();
        secrets->KeepSignIn("vk1.a.locked-away", {}, true);
        WaitForSecrets(*secrets);
    }
    LockTheStore();

    TVKClient client;
    TMainForm form(client, Start(2000));
    form.Controller().TimerSend->stop();
    TMyVKItems due;
    due.ClubID = "1";
    due.UserDate = QDate(2020, 1, 1);
    due.UserTime = QTime(12, 0);
    due.UserMSG = "due long ago";
    form.Controller().VKHistory->AddHistoryItem(due);
    form.LoadKeptSignIn();
    EXPECT_TRUE(form.SignInWaitText().contains("читаем данные входа"));
    EXPECT_TRUE(form.TrayToolTip().contains(form.SignInWaitText()));

    QElapsedTimer timer;
    timer.start();
    while (form.SignInWaitText().contains("читаем") && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(form.SignInWaitText().contains("хранилище паролей"))
        << form.SignInWaitText().toStdString();
    EXPECT_TRUE(form.TrayToolTip().contains(form.SignInWaitText()));
    EXPECT_TRUE(client.AccessToken.isEmpty());
    form.Controller().TimerSendTimer();
    EXPECT_FALSE(form.Controller().IsPublishing());
}

}  // namespace

namespace {

// Plays the desktop's password prompter for the locked store: first it keeps the prompt open
// (nobody types the password yet), then, once released, it fails every prompt, open or new.
class SilentPrompter : public QDBusVirtualObject {
public:
    bool Register() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerService("org.gnome.keyring.SystemPrompter") &&
               bus.registerVirtualObject("/", this, QDBusConnection::SubPath);
    }
    ~SilentPrompter() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/", QDBusConnection::UnregisterTree);
        bus.unregisterService("org.gnome.keyring.SystemPrompter");
    }
    void Release() {
        released_ = true;
        for (const QDBusMessage& call : std::exchange(open_, {})) Fail(call);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        ++prompts;
        if (released_) {
            Fail(message);
        } else {
            open_ << message;
        }
        return true;
    }
    int prompts = 0;

private:
    static void Fail(const QDBusMessage& call) {
        QDBusConnection::sessionBus().send(
            call.createErrorReply(QDBusError::AccessDenied, "nobody at the prompt"));
    }
    QList<QDBusMessage> open_;
    bool released_ = false;
};

// The store prompts for its password and the prompt stays open past the time limit:
// publishing waits and says the store does not answer; once the prompt is answered, the kept
// sign-in is read again by itself (here the prompt then fails: the store stays locked).
TEST_F(KeyringSignInTest, APromptLeftOpenIsWaitedForAndTheSignInReadAgainAfterIt) {
    home.WriteSettings(Keys() + QStringList{"SaveToken=dword:1"});
    {
        auto secrets = Start();
        secrets->KeepSignIn("vk1.a.behind-a-prompt", {}, true);
        WaitForSecrets(*secrets);
    }
    SilentPrompter prompter;
    ASSERT_TRUE(prompter.Register());
    LockTheStore();

    TVKClient client;
    TMainForm form(client, Start(1500));
    form.Controller().TimerSend->stop();
    form.LoadKeptSignIn();
    auto waitFor = [&form](const char* words) {
        QElapsedTimer timer;
        timer.start();
        while (!form.SignInWaitText().contains(QString::fromUtf8(words)) && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return form.SignInWaitText();
    };
    EXPECT_TRUE(waitFor("не отвечает").contains("просит пароль"));
    EXPECT_EQ(prompter.prompts, 1);
    EXPECT_TRUE(form.TrayToolTip().contains(form.SignInWaitText()));

    prompter.Release();
    EXPECT_TRUE(waitFor("заблокировано").contains("заблокировано"))
        << form.SignInWaitText().toStdString();
    EXPECT_EQ(prompter.prompts, 2);  // read again once the first prompt had its answer
    EXPECT_TRUE(client.AccessToken.isEmpty());
}

}  // namespace
