// The main window's sign-in: the one kept from an earlier run, changing the account, signing
// out, and what the window says while publishing waits for any of it.

#include "common/sign_in_secrets.h"
#include "common/work_log.h"
#include "publish/community_list_refresh.h"
#include "publish/publication_engine.h"
#include "publish/rights_check.h"
#include "publish/token_renewal.h"
#include "ui/auth/form_login.h"
#include "ui/common/user_prompts.h"
#include "ui/main/main_window.h"
#include "ui/main/tray_icon.h"
#include "vkapi/app_rights.h"
#include "vkapi/vk_client.h"
#include "vkapi/vkid_sign_in.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

void TMainForm::LoadKeptSignIn() {
    if (keptState_ == KeptSignInState::Reading) return;
    keptState_ = KeptSignInState::Reading;
    ShowSignInState();
    secrets_->LoadSignIn([this, reading = ++keptReading_](const TKeptSignIn& kept) {
        // The user signed in or out meanwhile: that stands.
        if (reading == keptReading_) OnKeptSignIn(kept);
    });
}

void TMainForm::SettleSignIn() {
    ++keptReading_;
    keptState_ = KeptSignInState::Settled;
    ShowSignInState();
}

void TMainForm::OnKeptSignIn(const TKeptSignIn& kept) {
    keptState_ = KeptSignInState::Settled;
    switch (kept.outcome) {
        case TKeptSignIn::SignedIn:
            client_.AccessToken = kept.token;
            client_.VKID = kept.session;
            engine_->SignedIn(kept.token);
            renewal_->SetSession(kept.session);
            ShowSignInState();
            StartVisitorReport();
            StartRightsCheck();
            return;
        case TKeptSignIn::None:
            ShowSignInState();
            // Nothing usable was kept: the sign-in window, as at a first start.
            QTimer::singleShot(0, this, [this] {
                if (client_.AccessToken.isEmpty() && !terminating_) MI_ChangeAutorizeClick();
            });
            return;
        case TKeptSignIn::Refused:
        case TKeptSignIn::NoAnswer:
            break;
    }
    keptState_ =
        kept.outcome == TKeptSignIn::Refused ? KeptSignInState::Refused : KeptSignInState::NoAnswer;
    ShowSignInState();
    if (tray_ != nullptr) tray_->Notify(QStringLiteral("Публикация ждёт"), SignInWaitText());
    // A prompt the store still shows (for its password) holds its answer back: once it is
    // answered, the sign-in is read again by itself.
    if (keptState_ == KeptSignInState::NoAnswer && !retryWhenStoreAnswers_) {
        retryWhenStoreAnswers_ = true;
        connect(
            secrets_, &SignInSecrets::storeAnswered, this,
            [this] {
                retryWhenStoreAnswers_ = false;
                if (keptState_ == KeptSignInState::NoAnswer) LoadKeptSignIn();
            },
            Qt::SingleShotConnection);
    }
}

QString TMainForm::SignInWaitText() const {
    switch (keptState_) {
        case KeptSignInState::Reading:
            return QStringLiteral("Публикация ждёт: читаем данные входа из хранилища паролей");
        case KeptSignInState::NoAnswer:
            // Short enough for the status bar at the window's narrowest.
            return QStringLiteral(
                "Публикация ждёт: хранилище паролей не отвечает (просит пароль?)");
        case KeptSignInState::Refused:
            return QStringLiteral(
                "Публикация ждёт: хранилище паролей заблокировано. Разблокируйте его "
                "(Файл → Прочитать вход из хранилища паролей) или войдите снова");
        case KeptSignInState::Settled:
            break;
    }
    if (client_.AccessToken.isEmpty())
        return QStringLiteral("Публикация ждёт входа во ВКонтакте (Файл → Сменить учетную запись)");
    if (rights_ == nullptr) return {};
    const TAppRights& rights = rights_->Rights();
    if (rights.Lacks(vkrights::kWall) || rights.Lacks(vkrights::kGroups) ||
        rights.Lacks(vkrights::kPhotos))
        return MissingRightsStatus(rights.mask);
    return {};
}

void TMainForm::StopPublishing(const QString& reason) {
    engine_->StopAllJobs(reason);
    ShowSignInState();
    if (tray_ != nullptr) tray_->Notify(QStringLiteral("Публикация остановлена"), reason);
}

void TMainForm::ShowSignInState() {
    const QString stopped = engine_->StoppedReason();
    const QString text = stopped.isEmpty() ? SignInWaitText() : stopped;
    signInState_->setText(text);
    signInState_->setToolTip(text);
    signInState_->setVisible(!text.isEmpty());
    if (QAction* reread = findChild<QAction*>(QStringLiteral("MI_RereadSignIn")))
        reread->setEnabled(keptState_ == KeptSignInState::Refused ||
                           keptState_ == KeptSignInState::NoAnswer);
    if (tray_ != nullptr) tray_->SetToolTip(TrayToolTip());
}

void TMainForm::ShowSecretNotices() {
    for (const QString& text : secrets_->TakeNotices()) {
        statusBar()->showMessage(text, 30000);
        if (tray_ != nullptr) tray_->Notify(QStringLiteral("Данные входа"), text);
    }
}

void TMainForm::MI_ChangeAutorizeClick() {
    // Without an owner, as at start; the queue and the list stay as they are.
    TFormLogin login(client_, *secrets_);
    // A new sign-in lifts the pause publishing took when VK refused the old one; a cancelled
    // or failed one leaves everything as it was.
    if (login.exec() != TFormLogin::SignedIn) return;
    TakeNewSignIn();
}

void TMainForm::TakeNewSignIn() {
    engine_->SignedIn(client_.AccessToken);
    renewal_->SetSession(client_.VKID);
    SettleSignIn();
    StartVisitorReport();
    StartRightsCheck();
    // The account may be another one: its own communities are asked for.
    communities_->Refresh(client_.AccessToken);
    engine_->Tick();
}

void TMainForm::StartRightsCheck() {
    rightsTold_ = 0;
    rights_->Check(client_.AccessToken);
    ApplyRightsHold();
}

void TMainForm::ApplyRightsHold() {
    PublicationEngine::TRightsHold hold;
    // Nothing goes out while VK is asked: a sign-in without `wall` would fail every post.
    hold.all =
        rights_->IsAsking() || rights_->Lacks(vkrights::kWall) || rights_->Lacks(vkrights::kGroups);
    hold.photos = rights_->Lacks(vkrights::kPhotos);
    hold.noWall = rights_->Lacks(vkrights::kWall);
    engine_->HoldForRights(hold);
    ShowSignInState();
}

void TMainForm::OnRightsChecked() {
    ApplyRightsHold();
    const TAppRights& rights = rights_->Rights();
    if (rights.outcome != TAppRights::Known) return;
    const int missing = ~rights.mask & (vkrights::kWall | vkrights::kGroups | vkrights::kPhotos);
    if (missing == 0 || missing == rightsTold_ || terminating_) return;
    rightsTold_ = missing;
    const QString text = MissingRightsMessage(rights.mask, ConfiguredSignInFlow());
    WriteLog(MissingRightsStatus(rights.mask), LogWarning);
    if (tray_ != nullptr)
        tray_->Notify(QStringLiteral("Права входа ВКонтакте"), MissingRightsStatus(rights.mask));
    skedlo::ShowMessage(this, text, skedlo::PromptIcon::Warning,
                        QStringLiteral("Права входа ВКонтакте"));
}

void TMainForm::MI_SignOutClick() {
    if (!skedlo::AskYesNo(this,
                          QStringLiteral("Выйти из учетной записи ВКонтакте? Данные входа и "
                                         "сохранённый пароль будут удалены с этого компьютера, "
                                         "публикация остановится до нового входа."),
                          QStringLiteral("Выход из учетной записи")))
        return;
    secrets_->ForgetAll();
    client_.AccessToken.clear();
    client_.VKID = {};
    engine_->SignedIn({});
    renewal_->SetSession({});
    rights_->Forget();
    rightsTold_ = 0;
    ApplyRightsHold();
    WriteLog(QStringLiteral("Выход из учетной записи ВКонтакте"), LogInfo);
    SettleSignIn();
}

void TMainForm::AskToSignInAgain() {
    if (terminating_) return;
    // VK refused the token: a VK ID sign-in renews it first, and asks only when that fails.
    if (renewal_->CanRenew()) {
        renewal_->Start(true);
        return;
    }
    // Asked once for a token: a refused renewal and a post VK refused then are one question.
    if (!client_.AccessToken.isEmpty() && askedToSignInFor_ == client_.AccessToken) return;
    askedToSignInFor_ = client_.AccessToken;
    tray_->Notify(QStringLiteral("Публикация приостановлена"),
                  QStringLiteral("Вход во ВКонтакте больше не действует — войдите снова"));
    if (skedlo::AskYesNo(this,
                         QStringLiteral("ВКонтакте больше не принимает вход этой программы, "
                                        "публикация приостановлена. Войти снова сейчас?"),
                         QStringLiteral("Вход во ВКонтакте"))) {
        MI_ChangeAutorizeClick();
    }
}
