#include "ui/auth/form_login.h"
#include "common/crypter.h"
#include "common/settings_store.h"
#include "common/sign_in_secrets.h"
#include "support/recording_prompts.h"
#include "support/secrets_wait.h"
#include "ui/auth/form_app_id.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The reserve sign-in, to VK's answer (it is asked off the window's thread).
void ReserveSignIn(TFormLogin& login) {
    login.BtnAuthClick();
    login.BtnAuthClick();  // a second click while VK is asked starts nothing
    QElapsedTimer timer;
    timer.start();
    while (login.IsSigningIn() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class FormLoginTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        client.AccessToken.clear();
        // The older flow, whose token comes in the final address; VKIDSignInTest below
        // covers VK ID.
        WriteRegString("VKSignInFlow", "implicit");
    }
    // A browser that ends at the given addresses, attempt by attempt.
    TFormLogin::BrowserAttempt Browser(QStringList finalUrls) {
        return [this, finalUrls](QWidget*, int attempt, const QUrl&, const QString&) mutable {
            attempts << attempt;
            return finalUrls.isEmpty() ? QString() : finalUrls.takeFirst();
        };
    }
    const TCrypter crypter{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"),
                           QStringLiteral("!;,")};
    // No secret store answers in these tests: the secrets go scrambled into the settings file.
    SignInSecrets secrets{crypter};
    RecordingPrompts answers;
    QList<int> attempts;
    const QString kFailure = QStringLiteral(
        "Не удалось авторизоваться. Проверьте правильность логина и пароля. Если логин и пароль "
        "верны, "
        "обратитесь в службу технической поддержки проекта Skedlo");
};

TEST_F(FormLoginTest, FirstStartOffersOnlyTheBrowser) {
    TFormLogin login(client, secrets, Browser({}));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Авторизация"));  // the system adds "Skedlo"
    EXPECT_FALSE(login.CheckBoxSaveToken->isChecked());
    EXPECT_FALSE(login.CheckBoxSavePass->isChecked());
    EXPECT_TRUE(login.EditLogin->text().isEmpty());
    EXPECT_FALSE(login.ReserveShown());
    EXPECT_FALSE(login.LabelInfoAuth->isHidden());
    EXPECT_EQ(login.LabelVersion->text(), "4.0");
    EXPECT_EQ(login.LabelVersion->toolTip(), "Версия программы: 4.0");
}

// The steps, the check boxes and the reserve sign-in's labels keep the title's left margin.
TEST_F(FormLoginTest, EveryTextStartsWhereTheTitleDoes) {
    TFormLogin login(client, secrets, Browser({}));
    const auto* title = login.findChild<QLabel*>(QStringLiteral("LabelTitle"));
    ASSERT_NE(title, nullptr);
    QList<const QWidget*> texts = {login.LabelInfoAuth, login.CheckBoxSaveToken,
                                   login.CheckBoxSavePass};
    for (const QLabel* label : login.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Логин:") || label->text() == QStringLiteral("Пароль:"))
            texts << label;
    }
    ASSERT_EQ(texts.size(), 5);
    for (const QWidget* text : texts) {
        EXPECT_EQ(text->mapTo(&login, text->contentsRect().topLeft()).x(),
                  title->mapTo(&login, title->contentsRect().topLeft()).x())
            << text->objectName().toStdString() << " " << text->metaObject()->className();
    }
}

TEST_F(FormLoginTest, AStoredPasswordIsShownMaskedAndTheEyeShowsIt) {
    home.WriteSettings({"login=sz:me@example.org", "SavePass=dword:1",
                        "pass=sz:" + crypter.EncPass("secret"), "SaveToken=dword:1",
                        "Token=sz:" + crypter.EncPass("vk1.a.stored-token")});
    TFormLogin login(client, secrets, Browser({}));
    EXPECT_EQ(login.EditLogin->text(), "me@example.org");
    WaitForSecrets(secrets);  // the password comes from where it is kept, without waiting
    EXPECT_EQ(login.EditPassword->text(), "secret");
    EXPECT_EQ(login.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login.CheckBoxSavePass->isChecked());
    EXPECT_TRUE(login.CheckBoxSaveToken->isChecked());
    EXPECT_TRUE(client.AccessToken.isEmpty());  // the start reads the kept sign-in, not this
    emit login.Image2->pressed();
    EXPECT_EQ(login.EditPassword->echoMode(), QLineEdit::Normal);
    emit login.Image2->released();
    EXPECT_EQ(login.EditPassword->echoMode(), QLineEdit::Password);
    login.EditPassword->clear();
    EXPECT_EQ(login.EditPassword->echoMode(), QLineEdit::Normal);  // the grey hint shows
}

TEST_F(FormLoginTest, ReserveSignInTrimsForVKAndKeepsWhatWasTyped) {
    TFormLogin login(client, secrets, Browser({}));
    login.EditLogin->setText("  user@example.org ");
    login.EditPassword->setText("secret ");
    login.CheckBoxSavePass->setChecked(true);
    login.CheckBoxSaveToken->setChecked(true);
    ReserveSignIn(login);
    WaitForSecrets(secrets);
    EXPECT_EQ(login.result(), TFormLogin::SignedIn);
    EXPECT_TRUE(client.AccessToken.startsWith("vk1.a.issued-"));
    EXPECT_EQ(standin->Requests("/token").back().Param("username"), "user@example.org");
    EXPECT_EQ(ReadRegString("login"), "  user@example.org ");
    EXPECT_EQ(crypter.DecPass(ReadRegString("pass")), "secret ");
    EXPECT_TRUE(ReadRegBool("SavePass"));
    EXPECT_FALSE(home.HasSetting("Token"));  // the reserve sign-in stores no token
    EXPECT_EQ(standin->Requests("/token").size(), 1u);
}

TEST_F(FormLoginTest, AWrongPasswordShowsTheMessageAndWritesNothing) {
    home.WriteSettings({"SavePass=dword:1", "pass=sz:" + crypter.EncPass("old")});
    TFormLogin login(client, secrets, Browser({}));
    login.EditLogin->setText("user@example.org");
    login.EditPassword->setText("wrong");
    login.CheckBoxSavePass->setChecked(false);
    WaitForSecrets(secrets);
    const QString before = home.ReadSettings();
    ReserveSignIn(login);
    EXPECT_NE(login.result(), TFormLogin::SignedIn);
    EXPECT_EQ(answers.messages, QStringList{kFailure});
    EXPECT_EQ(home.ReadSettings(), before);
    EXPECT_TRUE(client.AccessToken.isEmpty());
}

TEST_F(FormLoginTest, TheReserveSignInWorksFromTheKeyboardAndMessagesStayReadable) {
    TFormLogin login(client, secrets, Browser({"", ""}));
    login.show();
    QApplication::setActiveWindow(&login);
    answers.yes = true;
    login.BtnAuthVKClick();  // two browser attempts without a token: the reserve sign-in
    ASSERT_TRUE(login.ReserveShown());
    EXPECT_TRUE(login.EditLogin->hasFocus());
    login.EditLogin->setText("user@example.org");
    QTest::keyClick(login.EditLogin, Qt::Key_Return);
    EXPECT_TRUE(login.EditPassword->hasFocus());
    login.EditPassword->setText("secret");
    QTest::keyClick(login.EditPassword, Qt::Key_Return);  // signs in, no browser attempt
    QElapsedTimer timer;
    timer.start();
    while (login.IsSigningIn() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(attempts, (QList<int>{1, 2}));
    EXPECT_EQ(login.result(), TFormLogin::SignedIn)
        << answers.messages.join(" | ").toStdString() << standin->Requests("/token").size();
    // A message box over the window keeps the desktop's colours, not the window's white text.
    QMessageBox box(QMessageBox::Warning, "Skedlo", "текст", QMessageBox::Ok, &login);
    box.ensurePolished();
    auto* text = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(text, nullptr);
    text->ensurePolished();
    EXPECT_NE(text->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(login.Image2->text().isEmpty());  // the eye is a drawn icon
    EXPECT_FALSE(login.Image2->icon().isNull());
}

TEST_F(FormLoginTest, BrowserSignInTakesTheTokenFromTheFinalAddress) {
    const QString done =
        "https://" + QString::fromStdString(standin->HttpsHost()) +
        "/blank.html#access_token=vk1.a.browser&expires_in=0&user_id=1&state=OrvaneSkedlo";
    {
        TFormLogin login(client, secrets, Browser({done}));
        login.CheckBoxSaveToken->setChecked(true);
        login.BtnAuthVKClick();
        WaitForSecrets(secrets);
        EXPECT_EQ(login.result(), TFormLogin::SignedIn);
        EXPECT_EQ(client.AccessToken, "vk1.a.browser");
        EXPECT_EQ(crypter.DecPass(ReadRegString("Token")), "vk1.a.browser");
        EXPECT_TRUE(ReadRegBool("SaveToken"));
        EXPECT_EQ(attempts, QList<int>{1});
    }
    TFormLogin again(client, secrets,
                     Browser({QString(done).replace("vk1.a.browser", "vk1.a.second")}));
    again.CheckBoxSaveToken->setChecked(false);
    again.BtnAuthVKClick();
    WaitForSecrets(secrets);
    EXPECT_EQ(client.AccessToken, "vk1.a.second");
    // Not kept: the earlier account's token goes too, as it would never be read again.
    EXPECT_TRUE(ReadRegString("Token").isEmpty());
    EXPECT_FALSE(ReadRegBool("SaveToken"));
}

TEST_F(FormLoginTest, TwoBrowserAttemptsWithoutATokenRevealTheReserveSignIn) {
    TFormLogin login(client, secrets, Browser({"https://x/blank.html#error=access_denied", ""}));
    login.BtnAuthVKClick();
    EXPECT_EQ(attempts, (QList<int>{1, 2}));
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(login.ReserveShown());
    EXPECT_TRUE(login.LabelInfoAuth->isHidden());
    EXPECT_EQ(answers.messages, QStringList{kFailure});
    EXPECT_NE(login.result(), TFormLogin::SignedIn);
}

TEST_F(FormLoginTest, NoToTheSecondAttemptLeavesTheReserveHidden) {
    answers.yes = false;
    client.AccessToken = "vk1.a.current-token";
    TFormLogin login(client, secrets, Browser({""}));
    login.BtnAuthVKClick();
    EXPECT_EQ(attempts, QList<int>{1});
    EXPECT_FALSE(login.ReserveShown());
    // Nothing new came: the program keeps the token it had.
    EXPECT_EQ(client.AccessToken, "vk1.a.current-token");
    EXPECT_EQ(answers.messages, QStringList{kFailure});
}

// Changing the account from the running program: while the browser runs nothing else
// starts; a failed, cancelled or blank sign-in keeps the token the program works with.
TEST_F(FormLoginTest, AFailedAccountChangeKeepsTheTokenAndOneSignInRunsAtATime) {
    home.WriteSettings({"SaveToken=dword:1", "Token=sz:" + crypter.EncPass("vk1.a.older-token")});
    client.AccessToken = "vk1.a.current-token";
    const QString blank = "https://" + QString::fromStdString(standin->HttpsHost()) +
                          "/blank.html#access_token=   &expires_in=0&user_id=1";
    TFormLogin* window = nullptr;
    bool buttonsWaited = false;
    auto browser = [&](QWidget*, int attempt, const QUrl&, const QString&) {
        attempts << attempt;
        buttonsWaited = !window->BtnAuthVK->isEnabled() && !window->BtnAuth->isEnabled();
        window->BtnAuthVKClick();  // a click while the browser is open starts nothing
        return attempt == 1 ? blank : QString();
    };
    TFormLogin login(client, secrets, browser);
    window = &login;
    EXPECT_EQ(client.AccessToken, "vk1.a.current-token");  // not the stored older one
    answers.yes = true;  // a second attempt, which gives nothing either
    login.BtnAuthVKClick();
    EXPECT_EQ(attempts, (QList<int>{1, 2}));
    EXPECT_TRUE(buttonsWaited);
    EXPECT_NE(login.result(), TFormLogin::SignedIn);
    EXPECT_EQ(client.AccessToken, "vk1.a.current-token");
    EXPECT_EQ(crypter.DecPass(ReadRegString("Token")), "vk1.a.older-token");
    EXPECT_TRUE(login.BtnAuthVK->isEnabled());
}

// VK ID through a browser that presses "Разрешить" on the stand-in's page.
class VKIDSignInTest : public FormLoginTest {
protected:
    void SetUp() override {
        FormLoginTest::SetUp();
        WriteRegString("VKSignInFlow", "vkid");
    }
    TFormLogin::BrowserAttempt AllowingBrowser() {
        return [this](QWidget*, int attempt, const QUrl& url, const QString& redirect) {
            attempts << attempt;
            redirects << redirect;
            const THttpExchange page = PerformHttpRequest(
                "GET", ApiUrl("/authorize/allow?") + url.query(QUrl::FullyEncoded));
            for (const QByteArray& line : page.headerLines) {
                if (line.toLower().startsWith("location:"))
                    return QString::fromUtf8(line.mid(9)).trimmed();
            }
            return QString();
        };
    }
    void WaitForExchange(TFormLogin& login) {
        QElapsedTimer timer;
        timer.start();
        while (login.IsSigningIn() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QStringList redirects;
};

TEST_F(VKIDSignInTest, TheCodeIsExchangedOffTheWindowAndTheRenewalKeptAsChosen) {
    {
        TFormLogin login(client, secrets, AllowingBrowser());
        login.CheckBoxSaveToken->setChecked(true);
        login.BtnAuthVKClick();
        EXPECT_TRUE(login.IsSigningIn());  // the exchange runs; the window waits
        EXPECT_FALSE(login.BtnAuthVK->isEnabled());
        login.BtnAuthVKClick();  // a second click starts nothing
        WaitForExchange(login);
        WaitForSecrets(secrets);
        EXPECT_EQ(login.result(), TFormLogin::SignedIn);
    }
    EXPECT_EQ(attempts, QList<int>{1});
    EXPECT_EQ(redirects, QStringList{"http://localhost/skedlo"});
    EXPECT_TRUE(client.AccessToken.startsWith("vk2.a.")) << client.AccessToken.toStdString();
    EXPECT_TRUE(client.VKID.IsSet());
    EXPECT_GT(client.VKID.expiresAt, 0);
    EXPECT_TRUE(ReadRegBool("SaveToken"));
    EXPECT_EQ(crypter.DecPass(ReadRegString("Token")), client.AccessToken);
    // The refresh token is a secret: scrambled like the token, never in the clear.
    EXPECT_NE(ReadRegString("RefreshToken"), client.VKID.refreshToken);
    EXPECT_EQ(crypter.DecPass(ReadRegString("RefreshToken")), client.VKID.refreshToken);
    EXPECT_EQ(ReadRegString("DeviceId"), client.VKID.deviceId);
    EXPECT_EQ(ReadRegString("TokenExpires").toLongLong(), client.VKID.expiresAt);

    // Without "Входить автоматически" nothing that renews the sign-in stays on disk.
    TFormLogin again(client, secrets, AllowingBrowser());
    again.CheckBoxSaveToken->setChecked(false);
    again.BtnAuthVKClick();
    WaitForExchange(again);
    WaitForSecrets(secrets);
    EXPECT_EQ(again.result(), TFormLogin::SignedIn);
    EXPECT_TRUE(client.VKID.IsSet());
    for (const char* name : {"Token", "RefreshToken", "DeviceId", "TokenExpires"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
}

TEST_F(VKIDSignInTest, ARefusedExchangeSaysWhyAndKeepsTheWindowOpen) {
    standin->FailNext("oauth2", {vkstandin::FailureKind::HttpStatus, 400, "", 0});
    TFormLogin login(client, secrets, AllowingBrowser());
    login.BtnAuthVKClick();
    WaitForExchange(login);
    EXPECT_NE(login.result(), TFormLogin::SignedIn);
    EXPECT_TRUE(client.AccessToken.isEmpty());
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("VK ID не выдал доступ"))
        << answers.messages[0].toStdString();
    EXPECT_TRUE(login.BtnAuthVK->isEnabled());
}

// With the product's placeholder application id the user's own one is asked for first,
// with how to create it, and kept in the user's settings.
TEST_F(VKIDSignInTest, WithoutAnApplicationIdTheUsersOwnIsAskedForAndKept) {
    WriteRegString("VKAppId", "0");
    TFormLogin login(client, secrets, AllowingBrowser());
    QString howTo;
    QTimer::singleShot(0, &login, [&] {
        auto* dialog = qobject_cast<TFormAppId*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel* label : dialog->findChildren<QLabel*>()) howTo += label->text();
        EXPECT_EQ(dialog->focusWidget(), dialog->EditAppId);
        EXPECT_FALSE(dialog->BtnOk->isEnabled());
        dialog->reject();
    });
    login.BtnAuthVKClick();
    EXPECT_TRUE(attempts.isEmpty());  // cancelled: no sign-in
    EXPECT_TRUE(howTo.contains("http://localhost/skedlo")) << howTo.toStdString();
    EXPECT_TRUE(howTo.contains("ID приложения"));

    QTimer::singleShot(0, &login, [&] {
        auto* dialog = qobject_cast<TFormAppId*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->EditAppId, "51x234567");  // only digits are taken
        EXPECT_EQ(dialog->EditAppId->text(), "51234567");
        QTest::keyClick(dialog->EditAppId, Qt::Key_Return);
    });
    login.BtnAuthVKClick();
    WaitForExchange(login);
    EXPECT_EQ(ReadRegString("VKAppId"), "51234567");
    const auto authorize = standin->Requests("/authorize/allow");
    ASSERT_EQ(authorize.size(), 1u);
    EXPECT_EQ(authorize[0].Param("client_id"), "51234567");
    EXPECT_EQ(login.result(), TFormLogin::SignedIn);
}

// The application dialog says what VK asks today for each route and lets the user choose:
// the choice goes into the user's settings (VKSignInFlow) and decides the sign-in; the
// sign-in window offers the dialog again once the user has an application of their own.
TEST_F(VKIDSignInTest, TheApplicationDialogOffersBothRoutesAndKeepsTheChoice) {
    WriteRegString("VKAppId", "0");
    TFormLogin login(client, secrets, AllowingBrowser());
    EXPECT_TRUE(login.LabelOwnApp->isHidden());  // nothing of the user's own yet
    QString vkidSteps, standaloneSteps;
    QTimer::singleShot(0, &login, [&] {
        auto* dialog = qobject_cast<TFormAppId*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->RadioVKID->isChecked());  // the product's default route
        vkidSteps = dialog->LabelHowTo->text();
        dialog->RadioStandalone->click();
        standaloneSteps = dialog->LabelHowTo->text();
        QTest::keyClicks(dialog->EditAppId, "7654321");
        QTest::keyClick(dialog->EditAppId, Qt::Key_Return);
    });
    login.BtnAuthVKClick();
    WaitForExchange(login);
    // VK ID: a business profile, extended access to wall and photos, the redirect address.
    for (const char* said : {"бизнес-профиль", "расширенный доступ", "wall", "photos",
                             "http://localhost/skedlo", "id.vk.com"})
        EXPECT_TRUE(vkidSteps.contains(QString::fromUtf8(said))) << said;
    EXPECT_FALSE(vkidSteps.contains("бесплатно"));
    // Standalone: the older sign-in, VK's own blank page, the rights allowed at sign-in.
    for (const char* said : {"Standalone", "dev.vk.com", "/blank.html", "разрешите"})
        EXPECT_TRUE(standaloneSteps.contains(QString::fromUtf8(said))) << said;

    EXPECT_EQ(ReadRegString("VKAppId"), "7654321");
    EXPECT_EQ(ReadRegString("VKSignInFlow"), "implicit");
    EXPECT_EQ(ConfiguredSignInFlow(), TSignInFlow::Implicit);
    // The older flow signed in: its authorization page, its token in the address.
    ASSERT_EQ(redirects.size(), 1);
    EXPECT_TRUE(redirects[0].endsWith("/blank.html")) << redirects[0].toStdString();
    const auto allowed = standin->Requests("/authorize/allow");
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_FALSE(allowed[0].HasParam("code_challenge"));
    EXPECT_TRUE(standin->Requests("/oauth2/auth").empty());
    EXPECT_EQ(login.result(), TFormLogin::SignedIn);
    EXPECT_EQ(client.AccessToken, "vk1.a.standin-token");
    EXPECT_FALSE(client.VKID.IsSet());

    // The sign-in window offers the dialog again, filled in as kept; VK ID chosen this time.
    TFormLogin again(client, secrets, AllowingBrowser());
    ASSERT_FALSE(again.LabelOwnApp->isHidden());
    bool shown = false;
    QTimer::singleShot(0, &again, [&] {
        auto* dialog = qobject_cast<TFormAppId*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->EditAppId->text(), "7654321");
        EXPECT_TRUE(dialog->RadioStandalone->isChecked());
        dialog->RadioVKID->click();
        dialog->BtnOk->click();
    });
    emit again.LabelOwnApp->linkActivated("#");
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadRegString("VKSignInFlow"), "vkid");
    EXPECT_EQ(ConfiguredSignInFlow(), TSignInFlow::VKID);
    again.BtnAuthVKClick();  // no question now: the id is there
    WaitForExchange(again);
    EXPECT_EQ(again.result(), TFormLogin::SignedIn);
    EXPECT_TRUE(client.VKID.IsSet());
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
}

}  // namespace
