#include "publish/model_world.h"

#include "common/clock.h"
#include "common/vk_clock.h"
#include "common/errors.h"
#include "common/product_config.h"
#include "common/settings_store.h"
#include "publish/post_edit.h"
#include "publish/post_facts.h"
#include "publish/post_lifecycle.h"
#include "publish/rights_check.h"
#include "support/temp_home.h"
#include "vkapi/http_request.h"
#include "vkapi/standin_fixture.h"
#include "vkapi/vkid_sign_in.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <random>

using vkstandin::Failure;
using vkstandin::FailureKind;

namespace {

const char* const kKindNames[] = {"Add",
                                  "Edit",
                                  "Move",
                                  "Delete",
                                  "DeleteFromVK",
                                  "PublishNow",
                                  "PublishAgain",
                                  "OptionOn",
                                  "OptionOff",
                                  "DelOnSend",
                                  "Tick",
                                  "Advance",
                                  "Fault",
                                  "Restart",
                                  "KillDuringJob",
                                  "VKDeletes",
                                  "VKEdits",
                                  "EditWhileVKActs",
                                  "SignIn",
                                  "FaultNow",
                                  "DiskFull",
                                  "DiskFreed",
                                  "PostponedIdShown",
                                  "OthersPost",
                                  "VKDeletesPublished",
                                  "FileEditedByHand",
                                  "CommandMeetsFault",
                                  "KillChild",
                                  "Hang",
                                  "VKActsMeanwhile",
                                  "StuckThenHandEdited",
                                  "LookupRefusedForGood",
                                  "SignOutWhileRenewing",
                                  "LeaveMissed",
                                  "DeleteFromWall",
                                  "MoveToTomorrow",
                                  "Reschedule",
                                  "CommandInFlight",
                                  "ClockOffset",
                                  "OthersPostponed",
                                  "VKEditsPublished",
                                  "FaultAfterHandling",
                                  "ManyPostponed"};
static_assert(std::size(kKindNames) == TModelStep::kKindCount);

const char* const kEndpoints[] = {"wall.post", "wall.edit",    "wall.delete",
                                  "wall.get",  "wall.getById", "photos.getUploadServer",
                                  "upload",    "photos.save"};

long commandsWhileBusy = 0;

Failure FaultOf(uint32_t variant) {
    switch (variant % 7) {
        case 0:
            return {FailureKind::VkError, 10, "Internal server error", 0};
        case 1:
            return {FailureKind::HttpStatus, 503, "", 0};
        case 2:
            return {FailureKind::DropAfterHandling, 0, "", 0};
        case 3:
            return {FailureKind::Drop, 0, "", 0};
        case 4:
            return {FailureKind::VkError, 100, "One of the parameters specified was missing", 0};
        case 5:
            return {FailureKind::VkError, 5, "User authorization failed", 0};
        default:
            return {FailureKind::VkError, 6, "Too many requests per second", 0};
    }
}

}  // namespace

long CommandsWhileBusy() {
    return commandsWhileBusy;
}

// Line ends as VK gives a text back.
QString Normalized(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string Describe(const TModelStep& step) {
    return std::string(kKindNames[step.kind]) + "(" + std::to_string(step.a) + "," +
           std::to_string(step.b) + ")";
}

std::vector<TModelStep> GenerateSteps(uint64_t seed, int count) {
    // How often each step comes: mostly ticks and time, then the user's commands and faults.
    static const std::pair<TModelStep::Kind, int> weights[] = {
        {TModelStep::Tick, 26},
        {TModelStep::Advance, 10},
        {TModelStep::Add, 14},
        {TModelStep::Fault, 5},
        {TModelStep::FaultNow, 8},
        {TModelStep::Edit, 6},
        {TModelStep::Move, 2},
        {TModelStep::Delete, 2},
        {TModelStep::DeleteFromVK, 3},
        {TModelStep::PublishNow, 4},
        {TModelStep::PublishAgain, 2},
        {TModelStep::OptionOn, 3},
        {TModelStep::OptionOff, 1},
        {TModelStep::DelOnSend, 1},
        {TModelStep::Restart, 4},
        {TModelStep::KillDuringJob, 3},
        {TModelStep::VKDeletes, 2},
        {TModelStep::VKEdits, 2},
        {TModelStep::EditWhileVKActs, 5},
        {TModelStep::SignIn, 3},
        {TModelStep::DiskFull, 1},
        {TModelStep::DiskFreed, 2},
        {TModelStep::PostponedIdShown, 2},
        {TModelStep::OthersPost, 3},
        {TModelStep::VKDeletesPublished, 1},
        {TModelStep::FileEditedByHand, 2},
        {TModelStep::CommandMeetsFault, 8},
        {TModelStep::KillChild, 2},
        {TModelStep::Hang, 1},
        {TModelStep::VKActsMeanwhile, 3},
        {TModelStep::StuckThenHandEdited, 1},
        {TModelStep::LookupRefusedForGood, 1},
        {TModelStep::SignOutWhileRenewing, 1},
        {TModelStep::ClockOffset, 2},
        {TModelStep::OthersPostponed, 2},
        {TModelStep::VKEditsPublished, 2},
        {TModelStep::FaultAfterHandling, 4},
        {TModelStep::ManyPostponed, 1}};
    int total = 0;
    for (const auto& [kind, weight] : weights) total += weight;
    std::mt19937_64 random(seed);
    std::vector<TModelStep> steps;
    // Three runs in four hand posts to VK's postponed posts from the start, and every other run
    // removes published posts; every run starts with a few posts.
    if (seed % 4 != 0) steps.push_back({TModelStep::OptionOn, 0, 0});
    if (seed % 2) steps.push_back({TModelStep::DelOnSend, 0, 0});
    for (int i = 0; i < 3; ++i)
        steps.push_back({TModelStep::Add, uint32_t(random()), uint32_t(random())});
    for (int i = 0; i < count; ++i) {
        int roll = int(random() % uint64_t(total));
        TModelStep step;
        for (const auto& [kind, weight] : weights) {
            if (roll < weight) {
                step.kind = kind;
                break;
            }
            roll -= weight;
        }
        step.a = uint32_t(random());
        step.b = uint32_t(random());
        steps.push_back(step);
    }
    return steps;
}

TModelWorld::TModelWorld(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_);
    vkstandin::Standin::Config config;
    config.folder = folder_.toStdString();
    standin_ = std::make_unique<vkstandin::Standin>(config);
    started_ = standin_->Start();
    if (!started_) return;
    standin_->AddCommunity(123, "first");
    standin_->AddCommunity(456, "second");
    UseStandinProductConfig(*standin_, folder_);
    now_ = QDateTime::fromSecsSinceEpoch(1781000000);
    standin_->SetTime(VKNow());
    skedlo::SetClockForTesting([this] { return now_; });
    for (int i = 0; i < 6; ++i) {
        const QString path = folder_ + QString("/photo%1.png").arg(i);
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 200, 200));
        image.save(path);
        (i < 3 ? photos_ : addedPhotos_) << path;
    }
    // The settings the program starts with: the model's options (worlds share one home).
    WriteRegBool(QStringLiteral("OPT_VKPostponed"), options_.OPT_VKPostponed);
    WriteRegBool(QStringLiteral("OPT_DelOnSend"), options_.OPT_DelOnSend);
    StartProgram();
}

TModelWorld::~TModelWorld() {
    StopProgram();
    if (standin_) standin_->Stop();
    skedlo::SetClockForTesting({});
}

TModelChildSetup TModelChildSetup::FromEnvironment() {
    TModelChildSetup setup;
    setup.now = qEnvironmentVariable("MODEL_CHILD_NOW").toLongLong();
    setup.room = qEnvironmentVariable("MODEL_CHILD_ROOM").toLongLong();
    setup.handOff = qEnvironmentVariable("MODEL_CHILD_HAND_OFF") == u"1";
    setup.delOnSend = qEnvironmentVariable("MODEL_CHILD_DEL_ON_SEND") == u"1";
    setup.token = qEnvironmentVariable("MODEL_CHILD_TOKEN");
    return setup;
}

QStringList TModelChildSetup::Environment() const {
    return {QString("MODEL_CHILD_NOW=%1").arg(now), QString("MODEL_CHILD_ROOM=%1").arg(room),
            QString("MODEL_CHILD_HAND_OFF=%1").arg(int(handOff)),
            QString("MODEL_CHILD_DEL_ON_SEND=%1").arg(int(delOnSend)),
            QStringLiteral("MODEL_CHILD_TOKEN=") + token};
}

void ConfigureForModel(PublicationEngine& engine, const QString& token, const QString& folder) {
    engine.apiTimeouts = {5, 2};
    engine.uploadTimeouts = {5, 2};
    engine.SetToken(token);
    engine.SetLedgerFile(folder + "/vk-posts.dat");
}

std::unique_ptr<TPostController> StartModelProgram(TVKClient& client, TWorkLog& log,
                                                   const QString& folder, FullDisk& disk,
                                                   const TOptions& options) {
    client.apiTimeouts = {5, 2};
    client.uploadTimeouts = {5, 2};
    auto controller = std::make_unique<TPostController>(
        client, log, TPostController::TFiles{folder + "/history.dat", folder + "/vk-posts.dat"});
    controller->StopTicks();  // the model ticks
    controller->VKHistory->SetFileDevice(disk.Device());
    // The user's answer to the missed posts' question, given at once: they go one by one.
    TPostController* program = controller.get();
    QObject::connect(program, &TPostController::missedPostsFound, program, [program] {
        const QStringList keys = program->TakeMissedToAsk();
        if (!keys.isEmpty()) program->SettleMissed(keys, TMissedAnswer::PublishOneByOne);
    });
    const TStartLoad load = controller->LoadQueueAndOptions();
    controller->StopTicks();
    controller->Options = options;
    ConfigureForModel(*controller->Engine(), client.AccessToken, folder);
    // "Вернуть записи": the posts of a save cut short come back.
    if (load.leftover.count > 0) controller->TakeBackLeftover(load.leftover);
    return controller;
}

void TickLikeTheTimer(TPostController& controller) {
    controller.TimerSendTimer();
    controller.TimerSend->stop();  // started again by the next tick the caller gives
}

void TModelWorld::StartProgram() {
    // A program that starts knows nothing of VK's clock until VK answers; nor does a world
    // inherit what an earlier one learned.
    skedlo::ResetVKClock();
    client_ = std::make_unique<TVKClient>(&log_);
    client_->AccessToken = CurrentToken();
    // Every save's outcome, as the window hears it: the user is told when one failed.
    const bool failedBefore = saveFailed_;
    controller_ = StartModelProgram(*client_, log_, folder_, disk_, options_);
    QObject::connect(controller_.get(), &TPostController::saveOutcome, controller_.get(),
                     [this](const QString& error) { saveFailed_ = !error.isEmpty(); });
    queue_ = controller_->VKHistory.get();
    engine_ = controller_->Engine();
    if (failedBefore) {
        // Posts added while the disk was full, which the user was told did not reach it.
        QSet<QString> loaded;
        for (const TMyVKItems& item : queue_->Items()) loaded.insert(TokenOf(item.UserMSG));
        for (auto it = asked_.cbegin(); it != asked_.cend(); ++it) {
            if (!loaded.contains(it.key())) deleted_.insert(it.key());
        }
        // A twin or a "publish again" the disk did not take is not asked for any more.
        // Kept: the entries loaded, and the copies on the walls of entries gone once published.
        QHash<QString, int> kept;
        QHash<QString, int> publishedKept;
        for (const TMyVKItems& item : queue_->Items()) {
            ++kept[TokenOf(item.UserMSG)];
            if (item.State == TPostState::Published) ++publishedKept[TokenOf(item.UserMSG)];
        }
        for (const auto& post : AllWalls()) {
            const QString token = TokenOf(QString::fromStdString(post.message));
            if (!post.guid.empty() && publishedKept[token]-- <= 0) ++kept[token];
        }
        for (auto it = wanted_.begin(); it != wanted_.end(); ++it)
            it.value() = std::min(it.value(), kept.value(it.key()));
        // So is a take-back the disk did not take.
        takenBack_.clear();
        takenBackGuids_.clear();
        saveFailed_ = false;
    }
}

void TModelWorld::StopProgram() {
    // A request still running is given up, as when the program is killed; the saves end.
    queue_ = nullptr;
    engine_ = nullptr;
    controller_.reset();
    client_.reset();
}

void TModelWorld::SetHandOff(bool on) {
    // As the settings dialog does: the option changes, and is stored.
    options_.OPT_VKPostponed = on;
    controller_->Options.OPT_VKPostponed = on;
    WriteRegBool(QStringLiteral("OPT_VKPostponed"), on);
}

void TModelWorld::KillChild(uint32_t afterMs) {
    NoteMadePosts();
    StopProgram();  // one program at a time: this one is closed
    TModelChildSetup setup;
    setup.now = now_.toSecsSinceEpoch();
    setup.room = room_;
    setup.handOff = options_.OPT_VKPostponed;
    setup.delOnSend = options_.OPT_DelOnSend;
    setup.token = CurrentToken();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MODEL_CHILD_FOLDER"), folder_);
    for (const QString& pair : setup.Environment())
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    child.setProcessEnvironment(environment);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=ModelChild.*")});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QElapsedTimer timer;
    timer.start();
    QByteArray said;
    while (!said.contains("ready") && child.state() != QProcess::NotRunning &&
           timer.elapsed() < 30000) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    // The engine goes on in the child meanwhile; the stand-in answers it on threads of its own.
    QThread::msleep(afterMs);
    child.kill();  // SIGKILL: nothing is saved at the end, a save under way is cut short
    child.waitForFinished(10000);
    // A call it had made is carried out all the same, before the program starts again.
    QThread::msleep(200);
    NoteMadePosts();
    Restart();
}

void TModelWorld::Hang(const TModelStep& step) {
    // VK answers after the program stopped waiting and carries the call out all the same, as
    // a slow VK does: the next look comes after that, as it would minutes later.
    static const char* const calls[] = {"wall.post", "wall.edit",   "wall.delete",
                                        "wall.get",  "photos.save", "upload"};
    const int waitMs = 2000;  // the model's total wait for a call (ConfigureForModel)
    standin_->FailNext(calls[step.a % std::size(calls)],
                       {FailureKind::Timeout, 0, "", waitMs + 300});
    if (step.b % 2) {
        KillChild(uint32_t(waitMs / 2));  // killed while the call hangs
        QThread::msleep(waitMs);
    } else {
        RunTick();
        QThread::msleep(600);
    }
    // A hang no call met stays out of later steps, which do not wait for it.
    standin_->ClearFailures();
}

void TModelWorld::Restart() {
    StopProgram();
    StartProgram();
}

void TModelWorld::WaitIdle() {
    QElapsedTimer timer;
    timer.start();
    while (engine_->IsBusy() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

void TModelWorld::RunTick() {
    TickLikeTheTimer(*controller_);
    WaitIdle();
    // A step of several ticks may make a post and remove it again before its check.
    NoteMadePosts();
}

void TModelWorld::Advance(int seconds) {
    now_ = now_.addSecs(seconds);
    standin_->SetTime(VKNow());
}

int TModelWorld::Pick(uint32_t n) const {
    if (queue_->Count() == 0) return -1;
    // Two times in three a post VK holds, where most can go wrong, when there is one.
    QList<int> held;
    for (int i = 0; i < queue_->Count(); ++i) {
        if (queue_->Item(i).State == TPostState::Postponed) held << i;
    }
    if (!held.isEmpty() && n % 3 != 0) return held[int((n / 3) % uint32_t(held.size()))];
    return int(n % uint32_t(queue_->Count()));
}

QString TModelWorld::TokenOf(const QString& text) {
    static const QRegularExpression token(QStringLiteral("\\[#\\d+\\]"));
    return token.match(text).captured();
}

bool TModelWorld::WindowRefuses(const QString& key) const {
    return controller_->BusyRefusal(key) != TBusyRefusal::None;
}

TMyVKItems TModelWorld::EditorResult(const TMyVKItems& before, uint32_t variant, bool move) const {
    // What the editor assembles: the post's own fields, nothing of VK's.
    TMyVKItems post;
    post.ClubID = move ? (before.ClubID == u"123" ? QStringLiteral("456") : QStringLiteral("123"))
                       : before.ClubID;
    post.UserMSG =
        TokenOf(before.UserMSG) + QStringLiteral(" правка ") + QString::number(variant % 1000);
    const QDateTime when = PlannedTime(before).addSecs(int(variant % 3) * 300 - 300);
    post.UserDate = when.date();
    post.UserTime = when.time();
    post.UserAttach = before.UserAttach;
    if (variant % 5 == 0) post.UserAttach.clear();
    if (variant % 7 == 0) post.UserAttach.append({"photo", addedPhotos_[int(variant % 3)], "", ""});
    post.UserLink = before.UserLink;
    post.UserSign = before.UserSign;
    return post;
}

void TModelWorld::AcceptEdit(const TMyVKItems& before, const TMyVKItems& post) {
    // The editor's OK, as the window passes it on; the hold is still on.
    texts_[TokenOf(post.UserMSG)].insert(post.UserMSG);
    controller_->EditPost(before, post);
}

void TModelWorld::EditLikeTheWindow(int index, uint32_t variant, bool move) {
    if (index < 0) return;
    const QString key = queue_->Item(index).IDx;
    if (WindowRefuses(key)) return;
    const TMyVKItems before = queue_->Item(index);
    THeldPost hold = controller_->Hold(key);  // nothing starts on it while it is being edited
    AcceptEdit(before, EditorResult(before, variant, move));
    // A move takes the post back from the community that holds it.
    if (move) NoteTakeBack(before);
}

void TModelWorld::NoteTakeBack(const TMyVKItems& item) {
    // VK holds it, or its hand-off is on its way: whatever VK ends up with is to go.
    const bool held = item.State == TPostState::Postponed;
    const bool inFlight = item.State == TPostState::Publishing && item.HandOff == THandOff::Sent;
    if ((held || inFlight) && !item.Guid.isEmpty())
        takenBackGuids_.insert(item.Guid, TokenOf(item.UserMSG));
}

void TModelWorld::OthersPostponed(const TModelStep& step) {
    // Another administrator's postponed post: news of its own, or one of the program's posts
    // copied by hand, at its time or a minute later, which no look may take for the program's.
    const auto ours = AllPostponed();
    std::vector<vkstandin::WallPost> made;
    for (const auto& post : ours) {
        if (!post.guid.empty()) made.push_back(post);
    }
    if (step.b % 3 == 0 && !made.empty()) {
        const auto& post = made[step.a % made.size()];
        standin_->AddOthersPostponed(post.communityId, post.message,
                                     post.date + 60 * int64_t(step.b % 2));
        return;
    }
    const int64_t club = step.a % 2 ? 456 : 123;
    standin_->AddOthersPostponed(club, "Объявление " + std::to_string(step.b % 1000),
                                 VKNow() + 600 + int64_t(step.b % 48) * 1800);
}

void TModelWorld::DeleteLikeTheWindow(int index, bool fromVK) {
    if (index < 0) return;
    const QString key = queue_->Item(index).IDx;
    if (WindowRefuses(key)) return;
    const TMyVKItems asked = queue_->Item(index);  // as the question shows it
    const QString token = TokenOf(asked.UserMSG);
    const bool postponed = asked.State == TPostState::Postponed;
    // "Удалить и из отложенных ВКонтакте" is asked of a post VK holds only.
    switch (controller_->DeletePost(key, asked, fromVK && postponed)) {
        case TDeleteOutcome::LeavingVK:
        case TDeleteOutcome::Deleted:
            // "Удалить только из списка": VK publishes it at its time.
            if (postponed && !fromVK) leftToVK_.insert(token);
            deleted_.insert(token);
            return;
        default:  // refused, or VK cannot let go of it now: nothing was deleted
            return;
    }
}

void TModelWorld::PublishNowLikeTheWindow(int index) {
    if (index < 0) return;
    const TMyVKItems item = queue_->Item(index);
    if (item.State == TPostState::Published || WindowRefuses(item.IDx)) return;
    // A post VK published earlier, found by the look-up "publish now" starts, was not
    // put out by this command: only a post new on a wall is held to the row's version.
    std::set<std::pair<int64_t, int64_t>> onWallsBefore;
    for (const auto& post : AllWalls()) onWallsBefore.insert({post.communityId, post.postId});
    // The user was told that a post of unknown state may appear twice, and said yes.
    if (controller_->PublishNow(item.IDx) != TPublishOutcome::Refused &&
        (IsStateUnknown(item) || IsNotFoundInVK(item)))
        asked_[TokenOf(item.UserMSG)] += 1;
    WaitIdle();
    // What "publish now" put on the wall is the version the row shows: the one it
    // showed, or VK's, when an administrator changed the post in VK meanwhile. That
    // holds whatever the row says of it afterwards (a publication the engine did not
    // notice leaves the row as it was).
    const TMyVKItems* after = queue_->Find(item.IDx);
    if (after != nullptr) {
        for (const auto& post : AllWalls()) {
            if (onWallsBefore.contains({post.communityId, post.postId}) ||
                QString::fromStdString(post.guid) != after->Guid)
                continue;
            if (QString::fromStdString(post.message) != Normalized(after->UserMSG))
                wrongVersion_ = QString("%1 went out as «%2» on «publish now»; the row shows «%3»")
                                    .arg(TokenOf(item.UserMSG),
                                         QString::fromStdString(post.message), after->UserMSG);
        }
    }
}

void TModelWorld::CommandInFlight(const TModelStep& step) {
    // The tick starts a job; while it runs, the user gives a command, which the window refuses
    // when BusyRefusal says so, as it would at that moment.
    TickLikeTheTimer(*controller_);
    QElapsedTimer timer;
    timer.start();
    while (engine_->IsBusy() && timer.elapsed() < int(step.b % 4) * 4)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (engine_->IsBusy()) {
        ++commandsWhileBusy;
        // One time in three the post the job runs on, else any.
        int index = Pick(step.a / 2);
        if ((step.b / 64) % 3 == 0) {
            for (int i = 0; i < queue_->Count(); ++i) {
                if (engine_->IsBusyWith(queue_->Item(i).IDx)) index = i;
            }
        }
        const uint32_t variant = step.b / 8;
        switch ((step.b / 256) % 8) {
            case 0:
                EditLikeTheWindow(index, variant, false);
                break;
            case 1:
                EditLikeTheWindow(index, variant, true);
                break;
            case 2:
                DeleteLikeTheWindow(index, false);
                break;
            case 3:
                DeleteLikeTheWindow(index, true);
                break;
            case 4:
                PublishNowLikeTheWindow(index);
                break;
            case 5: {  // the calendar's move, 15 minutes to a day ahead
                if (index < 0) break;
                const QString key = queue_->Item(index).IDx;
                if (WindowRefuses(key)) break;
                const QDateTime target =
                    skedlo::Now().addSecs((15 + qint64(variant % 48) * 30) * 60);
                controller_->MovePost(key, target.date(),
                                      QTime(target.time().hour(), target.time().minute()));
                break;
            }
            case 6:  // the option off, the posts taken back; or on again
                Do({options_.OPT_VKPostponed ? TModelStep::OptionOff : TModelStep::OptionOn, 0, 1});
                break;
            default: {  // "publish again" of a published post
                if (index < 0 || queue_->Item(index).State != TPostState::Published) break;
                const TMyVKItems item = queue_->Item(index);
                if (controller_->PublishAgain(item.IDx)) {
                    asked_[TokenOf(item.UserMSG)] += 1;
                    wanted_[TokenOf(item.UserMSG)] += 1;
                }
                break;
            }
        }
    }
    WaitIdle();
    NoteMadePosts();
}

void TModelWorld::Do(const TModelStep& step) {
    switch (step.kind) {
        case TModelStep::Add: {
            if (step.b % 5 == 4 && queue_->Count() > 0) {
                // The same post once more (a repeated notice): another entry, the same text,
                // photos and link, at another time.
                TMyVKItems twin;
                const TMyVKItems& first = queue_->Item(int(step.a % uint32_t(queue_->Count())));
                twin.ClubID = first.ClubID;
                twin.UserMSG = first.UserMSG;
                twin.UserAttach = first.UserAttach;
                twin.UserLink = first.UserLink;
                const QDateTime when = now_.addSecs(int(step.a % 4) * 300 - 120);
                twin.UserDate = when.date();
                twin.UserTime = when.time();
                asked_[TokenOf(twin.UserMSG)] += 1;
                wanted_[TokenOf(twin.UserMSG)] += 1;
                controller_->AddPost(twin);
                return;
            }
            const QString token = QString("[#%1]").arg(nextToken_++);
            // From overdue to a day ahead: a post planned far ahead stays with VK for edits,
            // moves, take-backs and deletes.
            static const int offsets[] = {-120, 30, 200, 900, 3600, 7200, 6 * 3600, 24 * 3600};
            TMyVKItems item;
            item.ClubID = step.a % 2 ? QStringLiteral("456") : QStringLiteral("123");
            const QDateTime when = now_.addSecs(offsets[step.b % std::size(offsets)]);
            item.UserDate = when.date();
            item.UserTime = when.time();
            item.UserMSG = token + QStringLiteral(" запись");
            for (uint32_t i = 0; i < (step.a / 2) % 3; ++i)
                item.UserAttach.append({"photo", photos_[int(i)], "", ""});
            if ((step.a / 6) % 2) item.UserLink = QStringLiteral("https://example.org/page");
            asked_[token] = 1;
            wanted_[token] = 1;
            texts_[token].insert(item.UserMSG);
            controller_->AddPost(item);
            return;
        }
        case TModelStep::Edit:
            return EditLikeTheWindow(Pick(step.a), step.b, false);
        case TModelStep::Move:
            return EditLikeTheWindow(Pick(step.a), step.b, true);
        case TModelStep::Delete:
            return DeleteLikeTheWindow(Pick(step.a), false);
        case TModelStep::DeleteFromVK:
            return DeleteLikeTheWindow(Pick(step.a), true);
        case TModelStep::PublishNow:
            PublishNowLikeTheWindow(Pick(step.a));
            return WaitIdle();
        case TModelStep::LeaveMissed: {
            const int index = Pick(step.a);
            if (index < 0) return;
            const QString key = queue_->Item(index).IDx;
            if (queue_->Item(index).State != TPostState::Pending || WindowRefuses(key)) return;
            // Held as the look at start holds a missed post; the user answers "Оставить в
            // очереди".
            engine_->HoldMissed({key});
            controller_->SettleMissed({key}, TMissedAnswer::Leave);
            WaitIdle();
            return;
        }
        case TModelStep::MoveToTomorrow: {
            standin_->FailNext(
                "wall.post", {FailureKind::VkError, 214,
                              "Access to adding post denied: you can only add 50 posts a day", 0});
            RunTick();
            const int index = Pick(step.a);
            if (index < 0) return;
            const TMyVKItems item = queue_->Item(index);
            if (!IsStoppedByDailyLimit(item) || WindowRefuses(item.IDx)) return;
            controller_->MoveToTomorrow(item.IDx);
            WaitIdle();
            return;
        }
        case TModelStep::Reschedule: {
            // As the calendar does: a drop at a time 15 minutes to a day ahead, or, one time in
            // five, into the past, which the engine refuses.
            const int index = Pick(step.a);
            if (index < 0) return;
            const QString key = queue_->Item(index).IDx;
            if (WindowRefuses(key)) return;
            const qint64 minutes = step.b % 5 == 0 ? -30 : 15 + qint64(step.b % 48) * 30;
            const QDateTime target = skedlo::Now().addSecs(minutes * 60);
            controller_->MovePost(key, target.date(),
                                  QTime(target.time().hour(), target.time().minute()));
            WaitIdle();
            return;
        }
        case TModelStep::DeleteFromWall: {
            const int index = Pick(step.a);
            if (index < 0) return;
            const TMyVKItems item = queue_->Item(index);
            if (!engine_->MayDeleteFromWall(item.IDx) || WindowRefuses(item.IDx)) return;
            // "Удалить и со стены"
            if (controller_->DeletePost(item.IDx, item, true) == TDeleteOutcome::LeavingVK)
                deleted_.insert(TokenOf(item.UserMSG));
            WaitIdle();
            return;
        }
        case TModelStep::PublishAgain: {
            const int index = Pick(step.a);
            if (index < 0) return;
            const TMyVKItems item = queue_->Item(index);
            if (item.State != TPostState::Published) return;
            if (controller_->PublishAgain(item.IDx)) {
                asked_[TokenOf(item.UserMSG)] += 1;
                wanted_[TokenOf(item.UserMSG)] += 1;
            }
            WaitIdle();
            return;
        }
        case TModelStep::OptionOn:
            if (options_.OPT_VKPostponed) return;
            SetHandOff(true);
            takenBack_.clear();
            takenBackGuids_.clear();
            controller_->HandOffChanged(false);
            WaitIdle();
            return;
        case TModelStep::OptionOff:
            if (!options_.OPT_VKPostponed) return;
            SetHandOff(false);
            // "Забрать записи из отложенных ВКонтакте?" is asked when VK holds some, or may
            // hold them once a hand-off on its way is answered.
            if (!controller_->HandOffChanged(true)) {
                for (const TMyVKItems& item : queue_->Items()) {
                    if (item.State == TPostState::Publishing && item.HandOff == THandOff::Sent)
                        unaskedTakeBack_ = TokenOf(item.UserMSG) +
                                           " was on its way to VK's postponed posts when the "
                                           "option went off, and no take-back was offered";
                }
            } else if (step.b % 2) {
                for (const TMyVKItems& item : queue_->Items()) {
                    if (item.State == TPostState::Postponed && !engine_->IsBusyWith(item.IDx))
                        takenBack_.insert(item.IDx);
                    NoteTakeBack(item);
                }
                controller_->TakeBackAll();
            }  // else the posts stay with VK
            WaitIdle();
            return;
        case TModelStep::DelOnSend:
            options_.OPT_DelOnSend = !options_.OPT_DelOnSend;
            controller_->Options.OPT_DelOnSend = options_.OPT_DelOnSend;
            WriteRegBool(QStringLiteral("OPT_DelOnSend"), options_.OPT_DelOnSend);
            return;
        case TModelStep::Tick:
            // A Tick's spare bits: one in two meets a command while its job runs.
            if (step.a % 2 == 1) return CommandInFlight(step);
            return RunTick();
        case TModelStep::CommandInFlight:
            return CommandInFlight(step);
        case TModelStep::Advance: {
            static const int seconds[] = {5, 40, 200, 700, 3700};
            return Advance(seconds[step.a % 5]);
        }
        case TModelStep::Fault:
            standin_->FailNext(kEndpoints[step.a % std::size(kEndpoints)], FaultOf(step.b));
            return;
        case TModelStep::Restart:
            return Restart();
        case TModelStep::KillDuringJob: {
            TickLikeTheTimer(*controller_);
            QElapsedTimer timer;
            timer.start();
            while (engine_->IsBusy() && timer.elapsed() < int(step.b % 60))
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            return Restart();
        }
        case TModelStep::VKDeletes: {
            const auto posts = AllPostponed();
            if (posts.empty()) return;
            const auto& post = posts[step.a % posts.size()];
            standin_->DeletePostponedInVK(post.communityId, post.postId);
            return;
        }
        case TModelStep::VKEdits: {
            const auto posts = AllPostponed();
            if (posts.empty()) return;
            const auto& post = posts[step.a % posts.size()];
            const QString token = TokenOf(QString::fromStdString(post.message));
            if (token.isEmpty()) return;
            const QString text = token + QStringLiteral(" из ВК ") + QString::number(step.b % 100);
            texts_[token].insert(text);
            standin_->EditPostponedInVK(post.communityId, post.postId, text.toStdString(),
                                        post.date + 600);
            return;
        }
        case TModelStep::EditWhileVKActs: {
            const int index = Pick(step.a);
            if (index < 0) return;
            const QString key = queue_->Item(index).IDx;
            if (WindowRefuses(key)) return;
            // The editor is open while VK and the engine go on; its OK writes what it shows.
            const TMyVKItems before = queue_->Item(index);
            {
                THeldPost hold = controller_->Hold(key);
                // Half the time VK publishes the post meanwhile, and the engine looks just
                // after.
                const qint64 untilDue = now_.secsTo(PlannedTime(before)) + 40;
                Advance(step.a % 2 && untilDue > 0 ? int(untilDue) : 60);
                RunTick();
                if (step.b % 2) AcceptEdit(before, EditorResult(before, step.b, false));
            }  // the editor closes: the hold lets go
            WaitIdle();
            return;
        }
        case TModelStep::SignIn:
            SignIn();
            return;
        case TModelStep::FaultNow:
            standin_->FailNext(kEndpoints[step.a % std::size(kEndpoints)], FaultOf(step.b));
            return RunTick();
        case TModelStep::DiskFull:
            room_ = qint64(step.a % 2000);
            disk_.SetRoom(room_);
            return;
        case TModelStep::DiskFreed:
            room_ = -1;
            disk_.SetRoom(-1);
            return;
        case TModelStep::PostponedIdShown:
            standin_->SetPostponedIdShown(step.a % 2 == 0);
            return;
        case TModelStep::OthersPost: {
            const int64_t club = step.a % 2 ? 456 : 123;
            // Now and then a whole day's news, which pushes the program's posts pages down.
            const int count = step.a % 5 == 0 ? 60 : 1;
            for (int i = 0; i < count; ++i)
                standin_->AddOthersPost(club, "Новость " + std::to_string(step.b % 1000 + i));
            // A look-alike of one of the program's posts, with another link: never taken for it.
            const auto walls = AllWalls();
            if (step.b % 3 != 0 || walls.empty()) return;
            const auto& post = walls[step.b % walls.size()];
            standin_->AddOthersPost(post.communityId, post.message, "https://example.org/other");
            return;
        }
        case TModelStep::CommandMeetsFault:
            return CommandMeetsFault(step);
        case TModelStep::LookupRefusedForGood:
            return LookupRefusedForGood(step);
        case TModelStep::SignOutWhileRenewing:
            return SignOutWhileRenewing(step);
        case TModelStep::KillChild:
            return KillChild(step.b % 1500);
        case TModelStep::Hang:
            return Hang(step);
        case TModelStep::VKActsMeanwhile:
            return VKActsMeanwhile(step);
        case TModelStep::StuckThenHandEdited:
            return StuckThenHandEdited(step);
        case TModelStep::FileEditedByHand: {
            const int index = Pick(step.a);
            if (index < 0 || queue_->Item(index).State == TPostState::Published) return;
            EditFileByHand(index, step.b % 2, step.b);
            // The user comes back to it at once: publish now, delete from VK, or just the tick.
            // (The queue loads in the same order, so the post keeps its position.)
            const int again = index < queue_->Count() ? index : -1;
            if (step.b % 3 == 0 && again >= 0) {
                const TMyVKItems loaded = queue_->Item(again);
                // As "publish now" does: a post of unknown state goes out again only after
                // the user said yes to a possible second copy.
                if (controller_->PublishNow(loaded.IDx) != TPublishOutcome::Refused &&
                    (IsStateUnknown(loaded) || IsNotFoundInVK(loaded)))
                    asked_[TokenOf(loaded.UserMSG)] += 1;
            } else if (step.b % 3 == 1) {
                DeleteLikeTheWindow(again, true);
            }
            return RunTick();
        }
        case TModelStep::ClockOffset:
            // The computer's clock and VK's part by up to ten minutes, either way (or agree).
            clockOffset_ = step.b % 5 == 0 ? 0 : (step.a % 2 ? 1 : -1) * int64_t(step.b % 601);
            standin_->SetTime(VKNow());
            return;
        case TModelStep::OthersPostponed:
            return OthersPostponed(step);
        case TModelStep::ManyPostponed: {
            // More postponed posts than one page of wall.get lists, due weeks ahead; the
            // program's posts made so far come after them in VK's list.
            if (manyPostponed_) return;
            manyPostponed_ = true;
            const int64_t club = step.a % 2 ? 456 : 123;
            for (int i = 0; i < 105; ++i)
                standin_->AddOthersPostponed(club, "Анонс " + std::to_string(i),
                                             VKNow() + 30 * 86400 + i * 60);
            return;
        }
        case TModelStep::VKEditsPublished: {
            // An administrator changes a published post of the program's in VK.
            std::vector<vkstandin::WallPost> ours;
            for (const auto& post : AllWalls()) {
                if (!post.guid.empty()) ours.push_back(post);
            }
            if (ours.empty()) return;
            const auto& post = ours[step.a % ours.size()];
            const QString token = TokenOf(QString::fromStdString(post.message));
            if (token.isEmpty()) return;
            const QString text =
                token + QStringLiteral(" со стены ") + QString::number(step.b % 100);
            texts_[token].insert(text);
            const QString where =
                QString::number(post.communityId) + u'_' + QString::number(post.postId);
            if (!publishedText_.contains(where))
                publishedText_.insert(where, QString::fromStdString(post.message));
            standin_->EditWallPostInVK(post.communityId, post.postId, text.toStdString());
            return;
        }
        case TModelStep::FaultAfterHandling: {
            // VK carries the call out and then says it failed: error 10 or HTTP 5xx.
            static const char* const calls[] = {"wall.post", "wall.edit", "wall.delete"};
            static const int statuses[] = {500, 502, 503, 504};
            const Failure failure = step.b % 2 ? Failure{FailureKind::VkErrorAfterHandling, 10,
                                                         "Internal server error", 0}
                                               : Failure{FailureKind::HttpStatusAfterHandling,
                                                         statuses[(step.b / 2) % 4], "", 0};
            standin_->FailNext(calls[step.a % std::size(calls)], failure);
            if ((step.b / 8) % 2) RunTick();
            return;
        }
        case TModelStep::VKDeletesPublished: {
            const auto walls = AllWalls();
            if (walls.empty()) return;
            return DeleteFromWall(walls[step.a % walls.size()]);
        }
    }
}

void TModelWorld::DeleteFromWall(const vkstandin::WallPost& post) {
    deletedInVK_.insert({post.communityId, post.postId});
    // Its entry may go (published posts removed) without a copy left anywhere.
    if (!post.guid.empty()) deleted_.insert(TokenOf(QString::fromStdString(post.message)));
    standin_->DeleteWallPostInVK(post.communityId, post.postId);
}

int TModelWorld::HeldIndex(uint32_t n) const {
    QList<int> held;
    for (int i = 0; i < queue_->Count(); ++i) {
        if (queue_->Item(i).State == TPostState::Postponed && !WindowRefuses(queue_->Item(i).IDx))
            held << i;
    }
    return held.isEmpty() ? -1 : held[int(n % uint32_t(held.size()))];
}

void TModelWorld::VKActsMeanwhile(const TModelStep& step) {
    // The user's change to a post VK holds waits behind a passing fault (or VK's word that the
    // sign-in is no longer good); meanwhile VK publishes the post at its time, an
    // administrator deletes it, or the user turns the option off and takes the posts back.
    // Then the look at its community.
    const int index = HeldIndex(step.a);
    if (index < 0) return;
    const TMyVKItems item = queue_->Item(index);
    const Failure fault = step.b % 5 == 0 ? FaultOf(5) : FaultOf(1);
    switch (step.a % 3) {
        // The fault meets the change and its retries, so the look comes while it waits.
        case 0:  // an edit in place, with a new photo half the time
            standin_->FailNext(step.b % 2 ? "upload" : "wall.edit", fault, 3);
            EditLikeTheWindow(index, step.b % 2 ? 7 : 1, false);
            break;
        case 1:  // deleted from VK's postponed posts too
            standin_->FailNext("wall.delete", fault, 3);
            DeleteLikeTheWindow(index, true);
            break;
        default:  // moved to the other community
            standin_->FailNext("wall.delete", fault, 3);
            EditLikeTheWindow(index, step.b, true);
            break;
    }
    RunTick();
    switch ((step.b / 5) % 5) {
        case 0:  // VK publishes it at its time
            Advance(int(std::max<qint64>(60, now_.secsTo(PlannedTime(item)) + 60)));
            break;
        case 3: {  // VK publishes it at its time, and an administrator deletes it from the wall
            Advance(int(std::max<qint64>(60, now_.secsTo(PlannedTime(item)) + 60)));
            const QString token = TokenOf(item.UserMSG);
            for (const auto& post : AllWalls()) {
                if (TokenOf(QString::fromStdString(post.message)) == token) DeleteFromWall(post);
            }
            break;
        }
        case 1:
            standin_->DeletePostponedInVK(
                item.VKClub.isEmpty() ? item.ClubID.toLongLong() : item.VKClub.toLongLong(),
                item.VKPostId.toLongLong());
            break;
        case 2:
            Do({TModelStep::OptionOff, 0, 1});
            break;
        default:
            break;
    }
    if (step.b % 5 == 0) SignIn();
    Advance(400);  // the look at its community is due
    for (int i = 0; i < 3; ++i) RunTick();
}

void TModelWorld::StuckThenHandEdited(const TModelStep& step) {
    // A post in the middle of a change when the program closes (a lost answer, an edit or a
    // move not sent yet), and its file edited by hand before the next start: a community, or
    // VK's id, made up.
    switch (step.a % 3) {
        case 0: {  // a post whose wall.post or hand-off answer was lost
            const uint32_t dueNow = 0;
            const uint32_t anHourAhead = 12;
            Do({TModelStep::Add, 0, step.b % 2 ? anHourAhead : dueNow});
            standin_->FailNext("wall.post", FaultOf(3));
            RunTick();
            break;
        }
        case 1: {  // an edit not sent yet
            const int index = HeldIndex(step.b);
            if (index < 0) return;
            EditLikeTheWindow(index, step.b, false);
            break;
        }
        default: {  // a move not carried out yet
            const int index = HeldIndex(step.b);
            if (index < 0) return;
            EditLikeTheWindow(index, step.b, true);
            break;
        }
    }
    // The post just changed is the last one changed: the one the hand edit takes.
    int index = -1;
    for (int i = 0; i < queue_->Count(); ++i) {
        const TMyVKItems& item = queue_->Item(i);
        if (item.State == TPostState::Publishing || item.HandOff == THandOff::Edited ||
            item.HandOff == THandOff::TakeBack)
            index = i;
    }
    if (index < 0) return;
    EditFileByHand(index, (step.b / 2) % 2, step.b);
    RunTick();
}

void TModelWorld::SignIn() {
    // The sign-in window's token, kept: the controller asks VK what it may do.
    signedOut_ = false;
    client_->AccessToken = token_;
    controller_->TakeKeptSignIn();
    QElapsedTimer timer;
    timer.start();
    while (controller_->Rights()->IsAsking() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();  // the check's outcome reaches the engine
}

bool TModelWorld::SignInWithVKID() {
    const TVKIDRequest request = StartVKIDSignIn();
    const THttpExchange page =
        PerformHttpRequest("GET", "https://" + QString::fromStdString(standin_->HttpsHost()) +
                                      "/authorize/allow?" + request.url.query(QUrl::FullyEncoded));
    QString address;
    for (const QByteArray& line : page.headerLines) {
        if (line.toLower().startsWith("location:"))
            address = QString::fromUtf8(line.mid(9)).trimmed();
    }
    const TVKIDTokens tokens =
        ExchangeVKIDCode(request, ParseVKIDRedirect(address, request), {5, 5});
    if (!tokens.ok) return false;
    vkidSession_ = {tokens.refreshToken, tokens.deviceId, tokens.expiresAt};
    return true;
}

void TModelWorld::SignOutWhileRenewing(const TModelStep& step) {
    // Signed in through VK ID, whose access token is renewed before it runs out. The user signs
    // out while a renewal waits for VK's answer: that answer belongs to a sign-in that is gone
    // and may not sign the user back in, nor let anything go to VK.
    if (!renewal_) {
        renewal_ = std::make_unique<TokenRenewal>(
            nullptr, [this](const QString& token, const QString& device) {
                vkAnswers_.acquire();
                return RefreshVKIDTokens(token, device, {5, 5});
            });
        // As the window does with a renewed sign-in.
        QObject::connect(renewal_.get(), &TokenRenewal::renewed,
                         [this](const QString& token, const TVKIDSession& session) {
                             vkidSession_ = session;
                             client_->AccessToken = token;
                             engine_->SignedIn(token);
                         });
    }
    // The window renews only between publications and holds them back meanwhile.
    WaitIdle();
    if (engine_->IsBusy()) return;
    if (!vkidSession_.IsSet() && !SignInWithVKID()) return;
    renewal_->SetSession(vkidSession_);
    SignIn();
    renewal_->Start(true);
    // The window's sign-out: the secrets forgotten, publishing stopped until a new sign-in.
    vkidSession_ = {};
    renewal_->SetSession({});
    controller_->SignOut();
    signedOut_ = true;
    callsBeforeSignOut_ = standin_->Requests().size();  // a call of the step before: its own
    vkAnswers_.release();
    QElapsedTimer timer;
    timer.start();
    while (!renewal_->findChildren<QFutureWatcherBase*>().isEmpty() && timer.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (step.b % 2) {
        Advance(60);
        RunTick();
    }
}

void TModelWorld::LookupRefusedForGood(const TModelStep& step) {
    // A post whose wall.post answer was lost (VK got the call or not), and the right to its
    // community gone: VK refuses every look at the wall. The post may not stay "publishing",
    // which the user can neither edit nor delete; then the right comes back.
    // Faults left from earlier steps and a sign-in VK refused would only delay it: the lost
    // answer is the one this step chooses, and the engine may work.
    standin_->ClearFailures();
    SignIn();
    const uint32_t dueNow = 0;
    Do({TModelStep::Add, step.a, dueNow});
    const QString token = QString("[#%1]").arg(nextToken_ - 1);
    standin_->FailNext("wall.post", FaultOf(step.b % 2 ? 2 : 3));
    RunTick();
    const int forGood = 1000;
    standin_->FailNext("wall.get", FaultOf(4), forGood);
    auto publishing = [&] {
        for (const TMyVKItems& item : queue_->Items()) {
            if (TokenOf(item.UserMSG) == token && item.State == TPostState::Publishing) return true;
        }
        return false;
    };
    // Other posts' jobs and their pauses come first; two hours see them through.
    for (int i = 0; i < 8 && publishing(); ++i) {
        Advance(900);
        RunTick();
    }
    if (publishing() && room_ < 0)
        stuck_ = token + " stays «publishing» though VK refuses every look at its wall";
    standin_->ClearFailures();
}

void TModelWorld::EditFileByHand(int index, bool community, uint32_t variant) {
    const QString token = TokenOf(queue_->Item(index).UserMSG);
    StopProgram();  // the program is closed while the file is edited
    // Whatever VK holds of it is no longer the queue's to look after.
    leftToVK_.insert(token);
    TMyPostHistory file(options_);
    file.SetFileDevice(disk_.Device());
    const QString path = folder_ + "/history.dat";
    try {
        if (QFile::exists(path)) file.LoadHistoryFromFile(path);
        // The file holds the entries in the queue's order; a twin has the same text.
        if (index < file.Count() && TokenOf(file.Item(index).UserMSG) == token) {
            TMyVKItems& item = file.ItemAt(index);
            if (community || item.VKPostId.isEmpty()) {
                item.ClubID = QStringLiteral("club");
                item.VKClub.clear();
            } else {
                item.VKPostId = QString::number(900000 + variant % 1000);
            }
        }
        file.SaveHistoryToFile(path);
    } catch (const EAppError&) {
        saveFailed_ = true;  // the disk took nothing: the file stays as the program left it
    }
    StartProgram();
}

void TModelWorld::CommandMeetsFault(const TModelStep& step) {
    if ((step.a / 7) % 7 == 6) {
        // A new post handed to VK whose hand-off answer meets a fault, and the look-up after it
        // another.
        const uint32_t anHourAheadNotATwin = 12;
        Do({TModelStep::Add, (step.a / 2) * 2, anHourAheadNotATwin});
        if (!options_.OPT_VKPostponed) return;
        standin_->FailNext("wall.post", FaultOf(step.b));
        RunTick();
        standin_->FailNext((step.b / 7) % 2 ? "wall.get" : "wall.getById", FaultOf(step.b / 49));
        Advance(300);
        return RunTick();
    }
    const int index = Pick(step.a * 3 + 1);  // a post VK holds, when there is one
    if (index < 0) return;
    const TMyVKItems item = queue_->Item(index);
    if (WindowRefuses(item.IDx)) return;
    const Failure fault = FaultOf(step.b);
    switch ((step.a / 7) % 7) {
        case 0:  // an edit in place whose new photo's upload, or the wall.edit, fails
        case 1: {
            TModelStep edit{TModelStep::Edit, step.a, (step.b / 7) * 7};  // adds a photo
            standin_->FailNext((step.a / 7) % 6 == 0 ? "upload" : "wall.edit", fault);
            Do(edit);
            return RunTick();
        }
        case 2:  // "publish now"
            standin_->FailNext("wall.post", fault);
            return Do({TModelStep::PublishNow, step.a * 3 + 1, 0});
        case 3:  // delete, also from VK's postponed posts
            standin_->FailNext("wall.delete", fault);
            Do({TModelStep::DeleteFromVK, step.a * 3 + 1, 0});
            return RunTick();
        case 4:  // the option off, the posts taken back
            standin_->FailNext("wall.delete", fault);
            return Do({TModelStep::OptionOff, 0, 1});
        default:  // moved to the other community
            standin_->FailNext("wall.delete", fault);
            Do({TModelStep::Move, step.a * 3 + 1, step.b});
            return RunTick();
    }
}
