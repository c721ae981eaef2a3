#include "controller/post_controller.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/options_storage.h"
#include "common/settings_store.h"
#include "common/vk_clock.h"
#include "common/work_log.h"
#include "controller/clock_warning.h"
#include "publish/community_list_refresh.h"
#include "publish/missed_posts.h"
#include "publish/publication_engine.h"
#include "publish/rights_check.h"
#include "publish/token_renewal.h"
#include "queue/missing_photos.h"
#include "queue/older_senders.h"
#include "queue/queue_saver.h"
#include "vkapi/app_rights.h"
#include "vkapi/vk_client.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

TPostController::TFiles TPostController::DataFolderFiles() {
    return {GetAppDataDir() + QStringLiteral("history.dat"),
            GetAppDataDir() + QStringLiteral("vk-posts.dat")};
}

TPostController::TPostController(TVKClient& client, TWorkLog& log, TFiles files, QObject* parent)
    : QObject(parent), client_(client), log_(log), files_(std::move(files)) {
    VKHistory = std::make_unique<TMyPostHistory>(Options);
    saver_ = std::make_unique<TQueueSaver>();
    engine_ =
        std::make_unique<PublicationEngine>(*VKHistory, Options, [this] { return SaveQueueNow(); });
    engine_->SetSaveLater(
        [this](std::function<void(const QString&)> done) { SaveQueueLater(std::move(done)); });
    engine_->SetLog(&log_);
    engine_->SetToken(client_.AccessToken);

    TimerSend = new QTimer(this);
    TimerSend->setObjectName(QStringLiteral("TimerSend"));
    TimerSend->setInterval(5000);
    TimerSend->setTimerType(Qt::PreciseTimer);  // five seconds, not "about five"
    connect(TimerSend, &QTimer::timeout, this, &TPostController::TimerSendTimer);
    TimerAutoSave = new QTimer(this);
    TimerAutoSave->setObjectName(QStringLiteral("TimerAutoSave"));
    TimerAutoSave->setInterval(300000);
    connect(TimerAutoSave, &QTimer::timeout, this, &TPostController::TimerAutoSaveTimer);
    TimerSend->start();
    // Auto-save runs from the start; its handler decides by OPT_SaveAuto.
    TimerAutoSave->start();
    // A disk that was full gets its room back without the user changing anything: while the
    // last save failed, the queue is saved again now and then.
    TimerSaveRetry = new QTimer(this);
    TimerSaveRetry->setObjectName(QStringLiteral("TimerSaveRetry"));
    TimerSaveRetry->setInterval(30000);
    TimerSaveRetry->setSingleShot(true);
    connect(TimerSaveRetry, &QTimer::timeout, this, [this] { SaveQueueLater({}); });

    connect(engine_.get(), &PublicationEngine::postChanged, this, &TPostController::Changed);
    connect(engine_.get(), &PublicationEngine::busyChanged, this, [this](bool busy) {
        if (busy) return;
        // Publications stay five seconds apart: the next tick counts from the end of this one.
        if (TimerSend->isActive()) TimerSend->start();
        emit publicationEnded();
    });
    // The list of the program's VK posts is retried with the queue, under the same banner.
    connect(engine_.get(), &PublicationEngine::saveFailed, this,
            [this](const QString& error) { NoteSaveOutcome(error); });
    connect(
        engine_.get(), &PublicationEngine::signInRequired, this,
        [this] {
            // VK refused the token: a VK ID sign-in renews it first, and asks only when that
            // fails.
            if (renewal_->CanRenew()) {
                renewal_->Start(true);
                return;
            }
            emit signInRequired();
        },
        Qt::QueuedConnection);
    connect(engine_.get(), &PublicationEngine::postFailed, this, &TPostController::postFailed);

    renewal_ = new TokenRenewal(this);
    renewal_->SetSession(client_.VKID);
    connect(renewal_, &TokenRenewal::renewed, this,
            [this](const QString& token, const TVKIDSession& session) {
                // The account window signed in with another account meanwhile: that stands.
                if (client_.VKID.refreshToken != renewal_->RenewedFrom()) return;
                client_.AccessToken = token;
                client_.VKID = session;
                engine_->SignedIn(token);
                rights_->Renewed(token);
                ApplyRightsHold();
                emit signInRenewed(token, session);
            });
    connect(renewal_, &TokenRenewal::refused, this, &TPostController::signInRequired,
            Qt::QueuedConnection);
    communities_ = new CommunityListRefresh(this);
    connect(communities_, &CommunityListRefresh::refreshed, this,
            &TPostController::communitiesRefreshed);
    rights_ = new RightsCheck(this);
    connect(
        rights_, &RightsCheck::checked, this,
        [this] {
            ApplyRightsHold();
            emit rightsChecked();
        },
        Qt::QueuedConnection);

    photoWatch_ = new MissingPhotoWatch(*VKHistory, this);
    // The rows change only where the look found something else than the last one.
    connect(photoWatch_, &MissingPhotoWatch::checked, this, [this](bool changed) {
        if (changed) Changed();
    });
}

TPostController::~TPostController() {
    // The engine stops first, then the photo watch and the saves, then the queue.
    engine_.reset();
    delete photoWatch_;
    photoWatch_ = nullptr;
    saver_->Flush();
    saver_.reset();
    VKHistory.reset();
}

bool TPostController::IsPublishing() const {
    return engine_->IsBusy();
}

QString TPostController::FailureOf(const QString& key) const {
    const TMyVKItems* item = VKHistory->Find(key);
    return item == nullptr ? QString() : FailureReason(item->Failure);
}

TStartLoad TPostController::LoadQueueAndOptions() {
    TStartLoad load;
    // The options are read whatever the queue file holds, so nothing later stores defaults
    // over them.
    LastPostDT = skedlo::Now();
    load.fileProblem = ReadQueueFile(load);
    engine_->SetLedgerFile(files_.ledger);
    QStringList missingOptions;
    const QStringList unreadable = LoadOptions(Options, LastPostDT, &missingOptions);
    // Posts of a version without a sender per post keep theirs (once).
    if (KeepSendersOfOlderPosts(*VKHistory,
                                !missingOptions.contains(QStringLiteral("OPT_SendByGroup"))) > 0)
        SaveQueueNow();
    if (!unreadable.isEmpty()) {
        // Only those options fall back; everything else works as set.
        load.optionsProblem =
            QStringLiteral(
                "В файле настроек испорчены значения: %1. Для них действуют значения "
                "по умолчанию; сохраните настройки, чтобы исправить файл.")
                .arg(unreadable.join(QStringLiteral(", ")));
        WriteLog(load.optionsProblem, LogError);
    }
    lastTick_ = skedlo::Now();
    Changed();
    PostsCameIn();
    return load;
}

QString TPostController::ReadQueueFile(TStartLoad& load) {
    const QString& path = files_.history;
    QStringList problems;
    try {
        problems = VKHistory->LoadHistoryFromFile(path).problems;
    } catch (const EAppError& error) {
        problems << error.Text();
    }
    std::optional<TLeftoverQueue> leftover = TakeLeftoverQueue(path, problems.isEmpty(), Options);
    if (leftover && leftover->posts) {
        const int count = leftover->posts->Count();
        if (count == 0) {
            load.note = QStringLiteral("Прежняя копия файла очереди сохранена как «%1»")
                            .arg(leftover->file);
        } else {
            // Asked once the window shows; the posts are already out of the saves' way.
            load.leftover = {leftover->file, count, std::move(leftover->posts)};
        }
        return {};
    }
    if (leftover) {
        problems << QStringLiteral(
                        "прежняя копия файла, оставшаяся от прерванного сохранения, "
                        "сохранена как «%1»")
                        .arg(leftover->file);
    }
    if (problems.isEmpty()) return {};
    // What could not be read stays on disk: the file is kept aside before anything is saved
    // over it.
    const QString aside =
        path + QStringLiteral(".bad-") + skedlo::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString text = QStringLiteral("Файл очереди «%1» прочитан не полностью:\n• %2\n\n")
                       .arg(path, problems.join(QStringLiteral("\n• ")));
    // A copy of a pipe or a device would never end: such a file is only left alone.
    if (QFileInfo(path).isFile() && QFile::copy(path, aside)) {
        text += QStringLiteral(
                    "Исходный файл сохранён как «%1». Прочитанные записи (%2) — в "
                    "списке; записи с ошибками отмечены и сами не публикуются.")
                    .arg(aside)
                    .arg(VKHistory->Count());
    } else {
        queueFileBlocked_ = true;
        text += QStringLiteral(
            "Не удалось сохранить копию исходного файла, поэтому очередь не "
            "будет записываться поверх него. Сохраните её в другой файл "
            "(Файл → Сохранить историю как...).");
    }
    return text;
}

QString TPostController::TakeBackLeftover(const TLeftoverOffer& offer) {
    if (!offer.posts) return {};
    for (const TMyVKItems& item : offer.posts->Items()) VKHistory->AddHistoryItem(item);
    Changed();
    PostsCameIn();
    const QString error = SaveQueueNow();
    // The copy stays until the queue is saved.
    if (error.isEmpty()) QFile::remove(offer.file);
    return error;
}

void TPostController::PostsCameIn() {
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    photoWatch_->CheckNow();      // photo files gone meanwhile are marked on their rows
    LookForMissedPosts();         // what is from long ago waits for the user
}

void TPostController::BtnSaveClick() {
    if (queueFileBlocked_) {
        throw EFileError(QStringLiteral("Очередь не записывается поверх файла «%1»: его не "
                                        "удалось прочитать полностью и сохранить копию")
                             .arg(files_.history));
    }
    saver_->SaveNow(*VKHistory, files_.history);
}

void TPostController::SaveQueueLater(std::function<void(const QString&)> done) {
    if (queueFileBlocked_) {
        try {
            BtnSaveClick();  // says why the file is not written over
        } catch (const EAppError& error) {
            emit saveOutcome(error.Text());
            if (done) done(error.Text());
        }
        return;
    }
    saver_->SaveLater(*VKHistory, files_.history,
                      [this, done = std::move(done)](const QString& error) {
                          NoteSaveOutcome(error);
                          if (done) done(error);
                      });
}

bool TPostController::SavesUnderWay() const {
    return saver_->Busy();
}

void TPostController::FlushSaves() {
    saver_->Flush();
}

void TPostController::NoteSaveOutcome(QString error) {
    // The queue is saved; the list of the program's VK posts may still wait for its write.
    if (error.isEmpty() && engine_ && engine_->LedgerUnwritten()) error = engine_->RetryLedger();
    if (!error.isEmpty()) {
        // One line for a run of failures: a retry every 30 s would fill the log otherwise.
        if (!std::exchange(saveFailing_, true))
            log_.WriteLog(QStringLiteral("Очередь не сохранена: %1").arg(error), LogError);
        if (!TimerSaveRetry->isActive()) TimerSaveRetry->start();
    } else if (std::exchange(saveFailing_, false)) {
        TimerSaveRetry->stop();
        log_.WriteLog(QStringLiteral("Очередь снова сохранена"), LogInfo);
    }
    emit saveOutcome(error);
}

QString TPostController::SaveQueueNow() {
    try {
        BtnSaveClick();
        NoteSaveOutcome({});
        return {};
    } catch (const EAppError& error) {
        NoteSaveOutcome(error.Text());
        return error.Text();
    }
}

void TPostController::SaveDateOptions() {
    WriteRegDate(QStringLiteral("LastPostDT"), LastPostDT);
}

void TPostController::NotePickedTime(const QDateTime& when) {
    if (Options.OPT_SaveDT && when.isValid()) LastPostDT = when;
}

void TPostController::TimerSendTimer() {
    TimerSend->stop();
    // At most one job starts per tick; the engine picks the earliest due post that is not
    // waiting out a pause, and a post that may be on the wall already is looked for first.
    // A VK ID token is renewed between publications, and nothing is published meanwhile.
    if (renewal_->IsRenewing() || (!engine_->IsBusy() && renewal_->Start())) {
        TimerSend->start();
        return;
    }
    // After a sleep or a clock set forward, what was missed meanwhile waits for the user.
    const QDateTime now = skedlo::Now();
    const bool newDay = lastTick_.isValid() && now.date() != lastTick_.date();
    if (ClockJumpedForward(lastTick_, now, Options.OPT_MissedTolerance)) LookForMissedPosts();
    lastTick_ = now;
    // A rights check that found no network asks again, and publishing waits for its answer.
    if (rights_->RetryIfDue()) ApplyRightsHold();
    communities_->RefreshIfDue(client_.AccessToken, now);
    SayClockOffset();
    engine_->SetToken(client_.AccessToken);
    engine_->Tick();
    TimerSend->start();
    // "Сегодня" and "Завтра" move on at midnight.
    if (newDay) Changed();
}

void TPostController::SayClockOffset() {
    if (clockOffsetSaid_ || !skedlo::VKClockKnown()) return;
    const QString text = ClockOffsetWarning(skedlo::VKClockOffset());
    if (text.isEmpty()) return;
    // Once a run: the offset is taken into account, the user only learns why the times the
    // computer shows and VK's differ.
    clockOffsetSaid_ = true;
    log_.WriteLog(text, LogWarning);
    emit clockOffsetFound(text);
}

void TPostController::StopTicks() {
    TimerSend->stop();
    TimerAutoSave->stop();
    TimerSaveRetry->stop();
}

void TPostController::TimerAutoSaveTimer() {
    TimerAutoSave->stop();
    if (Options.OPT_SaveAuto) SaveQueueNow();
    TimerAutoSave->start();
}

void TPostController::TakeNewSignIn() {
    engine_->SignedIn(client_.AccessToken);
    renewal_->SetSession(client_.VKID);
    StartRightsCheck();
    // The account may be another one: its own communities are asked for.
    communities_->Refresh(client_.AccessToken);
    engine_->Tick();
}

void TPostController::TakeKeptSignIn() {
    engine_->SignedIn(client_.AccessToken);
    renewal_->SetSession(client_.VKID);
    StartRightsCheck();
}

void TPostController::SignOut() {
    client_.AccessToken.clear();
    client_.VKID = {};
    engine_->SignedIn({});
    renewal_->SetSession({});
    rights_->Forget();
    ApplyRightsHold();
    WriteLog(QStringLiteral("Выход из учетной записи ВКонтакте"), LogInfo);
}

void TPostController::StartRightsCheck() {
    rights_->Check(client_.AccessToken);
    ApplyRightsHold();
}

void TPostController::ApplyRightsHold() {
    PublicationEngine::TRightsHold hold;
    // Nothing goes out while VK is asked: a sign-in without `wall` would fail every post.
    hold.all =
        rights_->IsAsking() || rights_->Lacks(vkrights::kWall) || rights_->Lacks(vkrights::kGroups);
    hold.photos = rights_->Lacks(vkrights::kPhotos);
    hold.noWall = rights_->Lacks(vkrights::kWall);
    engine_->HoldForRights(hold);
}

void TPostController::StopPublishing(const QString& reason) {
    engine_->StopAllJobs(reason);
}

// Missed posts: the question is the window's; holding them and carrying its answer out is here.

void TPostController::LookForMissedPosts() {
    bool found = false;
    // A jump is the computer's clock's; how late a post is, VK's clock says.
    for (const QString& key :
         FindMissedPosts(*VKHistory, skedlo::VKNow(), Options.OPT_MissedTolerance)) {
        if (missedSettled_.contains(key) || missedWaiting_.contains(key)) continue;
        missedWaiting_ << key;
        found = true;
    }
    if (!found) return;
    // Held at once, before any tick; the question comes once the window is up (or hidden).
    engine_->HoldMissed(missedWaiting_);
    Changed();
    emit missedPostsFound();
}

QStringList TPostController::StillMissed(const QStringList& keys) const {
    QStringList still;
    for (const QString& key : keys) {
        if (engine_->IsMissedHeld(key) && VKHistory->GetID(key) >= 0) still << key;
    }
    return still;
}

QStringList TPostController::TakeMissedToAsk() {
    // Only what is still a waiting local post; an edit or "publish now" settled the rest.
    const QStringList keys = StillMissed(missedWaiting_);
    missedWaiting_.clear();
    return keys;
}

QList<QDateTime> TPostController::SettleMissed(const QStringList& keys, TMissedAnswer answer,
                                               int spacingMinutes, const QDateTime& from) {
    // What the user did meanwhile (an edit, a delete, "publish now") stands.
    const QStringList still = StillMissed(keys);
    QList<QDateTime> times;
    if (answer == TMissedAnswer::PublishOneByOne) {
        for (const QString& key : still) missedSettled_.insert(key);
        engine_->ReleaseMissed(still);
    } else if (answer == TMissedAnswer::Spread && spacingMinutes > 0) {
        // The question may have stayed open a while: never from a time already near or past.
        const QDateTime start = std::max(from, EditorStartTime(GetDTForSend(), skedlo::Now()));
        times = SpreadTimes(start, spacingMinutes, int(still.size()));
        for (int i = 0; i < still.size(); ++i) {
            TMyVKItems& item = VKHistory->ItemAt(VKHistory->GetID(still[i]));
            item.UserDate = times[i].date();
            item.UserTime = times[i].time();
            missedSettled_.insert(still[i]);
            engine_->Forget(still[i]);
        }
        SaveQueueNow();
        engine_->Tick();
    } else {
        // "Оставить в очереди", or no answer: nothing goes out by itself.
        engine_->LeaveMissed(still);
    }
    Changed();
    return times;
}
