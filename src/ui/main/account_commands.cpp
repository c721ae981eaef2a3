#include "ui/main/account_commands.h"

#include "common/sign_in_secrets.h"
#include "common/work_log.h"
#include "controller/post_controller.h"
#include "publish/rights_check.h"
#include "ui/auth/form_login.h"
#include "ui/common/user_prompts.h"
#include "vkapi/app_rights.h"
#include "vkapi/vk_client.h"
#include "vkapi/vkid_sign_in.h"

#include <QThreadPool>
#include <QTimer>

#include <utility>

TAccountCommands::TAccountCommands(TPostController& controller, SignInSecrets& secrets,
                                   QWidget* window)
    : QObject(window), controller_(controller), secrets_(secrets), window_(window) {
    connect(&controller_, &TPostController::rightsChecked, this,
            &TAccountCommands::OnRightsChecked);
    connect(&controller_, &TPostController::signInRequired, this,
            &TAccountCommands::AskToSignInAgain, Qt::QueuedConnection);
    connect(&controller_, &TPostController::signInRenewed, this,
            [this](const QString& token, const TVKIDSession& session) {
                // Kept for the next start only when the user asked to stay signed in.
                if (SignInSecrets::SignInKept()) secrets_.KeepSignIn(token, session, true);
                emit stateChanged();
            });
}

void TAccountCommands::LoadKeptSignIn() {
    if (keptState_ == KeptSignInState::Reading) return;
    keptState_ = KeptSignInState::Reading;
    emit stateChanged();
    secrets_.LoadSignIn([this, reading = ++keptReading_](const TKeptSignIn& kept) {
        // The user signed in or out meanwhile: that stands.
        if (reading == keptReading_) OnKeptSignIn(kept);
    });
}

void TAccountCommands::SettleSignIn() {
    ++keptReading_;
    keptState_ = KeptSignInState::Settled;
    emit stateChanged();
}

void TAccountCommands::OnKeptSignIn(const TKeptSignIn& kept) {
    keptState_ = KeptSignInState::Settled;
    TVKClient& client = controller_.Client();
    switch (kept.outcome) {
        case TKeptSignIn::SignedIn:
            client.AccessToken = kept.token;
            client.VKID = kept.session;
            rightsTold_ = 0;
            controller_.TakeKeptSignIn();
            emit stateChanged();
            StartVisitorReport();
            return;
        case TKeptSignIn::None:
            emit stateChanged();
            // Nothing usable was kept: the sign-in window, as at a first start.
            QTimer::singleShot(0, this, [this] {
                if (controller_.Client().AccessToken.isEmpty() && !terminating_) ChangeAccount();
            });
            return;
        case TKeptSignIn::Refused:
        case TKeptSignIn::NoAnswer:
            break;
    }
    keptState_ =
        kept.outcome == TKeptSignIn::Refused ? KeptSignInState::Refused : KeptSignInState::NoAnswer;
    emit stateChanged();
    emit notified(QStringLiteral("Публикация ждёт"), SignInWaitText());
    // A prompt the store still shows (for its password) holds its answer back: once it is
    // answered, the sign-in is read again by itself.
    if (keptState_ == KeptSignInState::NoAnswer && !retryWhenStoreAnswers_) {
        retryWhenStoreAnswers_ = true;
        connect(
            &secrets_, &SignInSecrets::storeAnswered, this,
            [this] {
                retryWhenStoreAnswers_ = false;
                if (keptState_ == KeptSignInState::NoAnswer) LoadKeptSignIn();
            },
            Qt::SingleShotConnection);
    }
}

QString TAccountCommands::SignInWaitText() const {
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
    if (controller_.Client().AccessToken.isEmpty())
        return QStringLiteral("Публикация ждёт входа во ВКонтакте (Файл → Сменить учетную запись)");
    const TAppRights& rights = controller_.Rights()->Rights();
    if (rights.Lacks(vkrights::kWall) || rights.Lacks(vkrights::kGroups) ||
        rights.Lacks(vkrights::kPhotos))
        return MissingRightsStatus(rights.mask);
    return {};
}

bool TAccountCommands::MayRereadKept() const {
    return keptState_ == KeptSignInState::Refused || keptState_ == KeptSignInState::NoAnswer;
}

void TAccountCommands::ChangeAccount() {
    // Without an owner, as at start; the queue and the list stay as they are.
    TFormLogin login(controller_.Client(), secrets_);
    // A new sign-in lifts the pause publishing took when VK refused the old one; a cancelled
    // or failed one leaves everything as it was.
    if (login.exec() != TFormLogin::SignedIn) return;
    TakeNewSignIn();
}

void TAccountCommands::TakeNewSignIn() {
    rightsTold_ = 0;
    controller_.TakeNewSignIn();
    SettleSignIn();
    StartVisitorReport();
}

void TAccountCommands::StartRightsCheck() {
    rightsTold_ = 0;
    controller_.StartRightsCheck();
    emit stateChanged();
}

void TAccountCommands::OnRightsChecked() {
    emit stateChanged();
    const TAppRights& rights = controller_.Rights()->Rights();
    if (rights.outcome != TAppRights::Known) return;
    const int missing = ~rights.mask & (vkrights::kWall | vkrights::kGroups | vkrights::kPhotos);
    if (missing == 0 || missing == rightsTold_ || terminating_) return;
    rightsTold_ = missing;
    const QString text = MissingRightsMessage(rights.mask, ConfiguredSignInFlow());
    WriteLog(MissingRightsStatus(rights.mask), LogWarning);
    emit notified(QStringLiteral("Права входа ВКонтакте"), MissingRightsStatus(rights.mask));
    skedlo::ShowMessage(window_, text, skedlo::PromptIcon::Warning,
                        QStringLiteral("Права входа ВКонтакте"));
}

void TAccountCommands::SignOut() {
    if (!skedlo::AskYesNo(window_,
                          QStringLiteral("Выйти из учетной записи ВКонтакте? Данные входа и "
                                         "сохранённый пароль будут удалены с этого компьютера, "
                                         "публикация остановится до нового входа."),
                          QStringLiteral("Выход из учетной записи")))
        return;
    secrets_.ForgetAll();
    controller_.SignOut();
    rightsTold_ = 0;
    SettleSignIn();
}

void TAccountCommands::AskToSignInAgain() {
    if (terminating_) return;
    const QString token = controller_.Client().AccessToken;
    // Asked once for a token: a refused renewal and a post VK refused then are one question.
    if (!token.isEmpty() && askedToSignInFor_ == token) return;
    askedToSignInFor_ = token;
    emit notified(QStringLiteral("Публикация приостановлена"),
                  QStringLiteral("Вход во ВКонтакте больше не действует — войдите снова"));
    if (skedlo::AskYesNo(window_,
                         QStringLiteral("ВКонтакте больше не принимает вход этой программы, "
                                        "публикация приостановлена. Войти снова сейчас?"),
                         QStringLiteral("Вход во ВКонтакте"))) {
        ChangeAccount();
    }
}

void TAccountCommands::StartVisitorReport() {
    if (std::exchange(visitReported_, true)) return;  // once per run
    // Nobody waits for it: it goes out a while after the start, so the start loads no
    // network code for it.
    QTimer::singleShot(kVisitorReportDelayMs, this, [this] {
        const QString token = controller_.Client().AccessToken;
        if (token.isEmpty() || terminating_) return;
        TVKClient reporter;
        reporter.AccessToken = token;
        reporter.apiTimeouts = {5, 8};  // the program waits for it when it ends
        QThreadPool::globalInstance()->start([reporter]() mutable { reporter.VK_TrackVisitor(); });
    });
}
