// What the model checks after every step and once everything settled: no post on a wall more
// often than asked or in a version nobody wrote, no call on a VK post the program did not make,
// nothing lost, and at the end a saved queue that equals what VK holds.

#include "publish/model_world.h"

#include "common/clock.h"
#include "common/errors.h"
#include "publish/post_facts.h"
#include "publish/post_lifecycle.h"
#include "publish/vk_copy.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFile>

std::vector<vkstandin::WallPost> TModelWorld::AllWalls() const {
    auto posts = standin_->Wall(123);
    const auto other = standin_->Wall(456);
    posts.insert(posts.end(), other.begin(), other.end());
    return posts;
}

std::vector<vkstandin::WallPost> TModelWorld::AllPostponed() {
    auto posts = standin_->Postponed(123);
    const auto other = standin_->Postponed(456);
    posts.insert(posts.end(), other.begin(), other.end());
    return posts;
}

void TModelWorld::NoteMadePosts() {
    // The queue while the program runs (the child's is in its own process).
    for (const TMyVKItems& item : queue_ ? queue_->Items() : QList<TMyVKItems>()) {
        if (!item.Guid.isEmpty()) guidsOf_[item.IDx].insert(item.Guid);
    }
    for (const auto& post : AllPostponed()) {
        if (!post.guid.empty()) made_.insert({post.communityId, post.postId});
    }
    for (const auto& post : AllWalls()) {
        if (!post.guid.empty()) made_.insert({post.communityId, post.postId});
    }
}

QString TModelWorld::Check() {
    if (qEnvironmentVariableIsSet("MODEL_TRACE")) {
        QStringList states;
        for (const TMyVKItems& item : queue_->Items())
            states << TokenOf(item.UserMSG) + u':' + lifecycle::NameOf(lifecycle::LifeOf(item)) +
                          u'@' + QString::number(now_.secsTo(PlannedTime(item))) +
                          (item.Failure.IsNone()
                               ? QString()
                               : QStringLiteral(" «") + FailureReason(item.Failure).left(70) +
                                     u'/' + item.Failure.vkMessage.left(90) + QStringLiteral("»"));
        fprintf(stderr, "option %d: %s\n", int(options_.OPT_VKPostponed),
                qPrintable(states.join(u' ')));
    }
    NoteMadePosts();
    if (!wrongVersion_.isEmpty()) return wrongVersion_;
    if (!unaskedTakeBack_.isEmpty()) return unaskedTakeBack_;
    if (!stuck_.isEmpty()) return stuck_;
    // Only a post whose file was edited by hand is stopped as not made by the program.
    for (const TMyVKItems& item : queue_->Items()) {
        if (item.Failure.vkMessage.contains(QStringLiteral("не из созданных программой")) &&
            !leftToVK_.contains(TokenOf(item.UserMSG)))
            return QString("%1 is stopped as not made by the program: %2")
                .arg(TokenOf(item.UserMSG), item.Failure.vkMessage);
    }
    // No call changes a VK post the program did not make.
    size_t callNumber = 0;
    for (const auto& request : standin_->Requests()) {
        const bool afterSignOut = ++callNumber > callsBeforeSignOut_;
        if (qEnvironmentVariableIsSet("MODEL_TRACE") && request.path.rfind("/method/", 0) == 0) {
            fprintf(stderr, "  %s owner=%s post=%s %s\n", request.path.c_str() + 8,
                    request.Param("owner_id").c_str(), request.Param("post_id").c_str(),
                    qPrintable(TokenOf(QString::fromStdString(request.Param("message")))));
        }
        if (signedOut_ && afterSignOut && request.path.rfind("/method/", 0) == 0)
            return QString("%1 went to VK after the user signed out")
                .arg(QString::fromStdString(request.path));
        const bool edits = request.path == "/method/wall.edit" ||
                           request.path == "/method/wall.delete" ||
                           (request.path == "/method/wall.post" && request.HasParam("post_id"));
        if (!edits) continue;
        const int64_t community =
            std::abs(QString::fromStdString(request.Param("owner_id")).toLongLong());
        const int64_t id = QString::fromStdString(request.Param("post_id")).toLongLong();
        if (!made_.count({community, id}))
            return QString("%1 on post %2 of community %3, which the program did not make")
                .arg(QString::fromStdString(request.path))
                .arg(id)
                .arg(community);
    }
    standin_->ClearRequests();
    callsBeforeSignOut_ = 0;
    // No post on a wall more often than the user asked, and only as the user or VK wrote it.
    QHash<QString, int> onWalls;
    for (const auto& post : AllWalls()) {
        const QString text = QString::fromStdString(post.message);
        const QString token = TokenOf(text);
        if (token.isEmpty() || post.guid.empty()) continue;  // someone else's post
        ++onWalls[token];
        bool known = false;
        for (const QString& written : texts_.value(token))
            known = known || Normalized(written) == text;
        if (!known)
            return QString("%1 is on the wall as «%2», which nobody wrote").arg(token, text);
    }
    for (auto it = onWalls.cbegin(); it != onWalls.cend(); ++it) {
        if (it.value() > asked_.value(it.key())) {
            QStringList copies;
            for (const auto& post : AllWalls()) {
                if (TokenOf(QString::fromStdString(post.message)) == it.key() && !post.guid.empty())
                    copies << QString("%1_%2 at %3 «%4» from %5")
                                  .arg(post.communityId)
                                  .arg(post.postId)
                                  .arg(post.date - now_.toSecsSinceEpoch())
                                  .arg(QString::fromStdString(post.message))
                                  .arg(post.postponedId);
            }
            return QString("%1 is on a wall %2 times; the user asked for %3 (%4)")
                .arg(it.key())
                .arg(it.value())
                .arg(asked_.value(it.key()))
                .arg(copies.join(QStringLiteral(", ")));
        }
    }
    // No entry takes someone else's post for its own publication.
    for (const TMyVKItems& item : queue_->Items()) {
        if (item.State != TPostState::Published || item.VKPostId.isEmpty()) continue;
        const QString club = item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
        for (const auto& post : AllWalls()) {
            if (QString::number(post.communityId) == club &&
                QString::number(post.postId) == item.VKPostId && post.guid.empty())
                return QString("%1 takes post %2_%3, which someone else wrote, for its own")
                    .arg(TokenOf(item.UserMSG), club, item.VKPostId);
        }
    }
    // A post the user took back from VK stays taken back: no later command leaves it there.
    for (const TMyVKItems& item : queue_->Items()) {
        const QString token = TokenOf(item.UserMSG);
        if (!takenBack_.contains(item.IDx) || deleted_.contains(token)) continue;
        const lifecycle::TLife life = lifecycle::LifeOf(item);
        if (life == lifecycle::TLife::Postponed || life == lifecycle::TLife::EditPending ||
            life == lifecycle::TLife::HandingOff)
            return QString("%1 stays with VK as %2, though the user took the posts back")
                .arg(token, lifecycle::NameOf(life));
    }
    // No two entries take one VK post for theirs.
    QHash<QString, QString> owners;
    for (const TMyVKItems& item : queue_->Items()) {
        if (item.VKPostId.isEmpty() ||
            (item.State != TPostState::Postponed && item.State != TPostState::Published))
            continue;
        const QString where =
            (item.VKClub.isEmpty() ? item.ClubID : item.VKClub) + u'_' + item.VKPostId;
        const QString token = TokenOf(item.UserMSG);
        if (owners.contains(where))
            return QString("%1 and %2 both say VK post %3 is theirs")
                .arg(owners.value(where), token, where);
        owners.insert(where, token);
    }
    if (QString broken = CheckPublishedCopies(); !broken.isEmpty()) return broken;
    if (QString broken = CheckTakenBack(); !broken.isEmpty()) return broken;
    // No post lost: an entry goes only when the user deletes it or once it is published.
    QSet<QString> inQueue;
    for (const TMyVKItems& item : queue_->Items()) inQueue.insert(TokenOf(item.UserMSG));
    for (auto it = asked_.cbegin(); it != asked_.cend(); ++it) {
        if (!inQueue.contains(it.key()) && !deleted_.contains(it.key()) &&
            onWalls.value(it.key()) == 0)
            return QString("%1 is gone from the queue, neither deleted nor published")
                .arg(it.key());
    }
    return {};
}

namespace {

// A wall post's attachments as VK lists them: its photos, in order, and its link.
struct TCopyParts {
    QStringList photos;
    QString link;
};

TCopyParts PartsOf(const std::string& attachments) {
    TCopyParts parts;
    for (const QString& item :
         QString::fromStdString(attachments).split(u',', Qt::SkipEmptyParts)) {
        if (item.startsWith(u"photo"))
            parts.photos << item;
        else
            parts.link = item;
    }
    return parts;
}

}  // namespace

QString TModelWorld::CheckPublishedCopies() {
    // A row says published: what it shows is what VK published (text, photos, link), unless
    // it says VK changed the post. Each copy is held to its row once, when the row is first
    // seen published; the user's later edits of the row and an administrator's later edits in
    // VK change one side only, and the text VK published is kept for those.
    const auto walls = AllWalls();
    for (const TMyVKItems& item : queue_->Items()) {
        if (lifecycle::LifeOf(item) != lifecycle::TLife::Published || item.VKPostId.isEmpty())
            continue;
        const QString club = item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
        const QString where = club + u'_' + item.VKPostId;
        if (copiesCompared_.contains(where)) continue;
        const vkstandin::WallPost* copy = nullptr;
        for (const auto& post : walls) {
            if (QString::number(post.communityId) == club &&
                QString::number(post.postId) == item.VKPostId)
                copy = &post;
        }
        if (copy == nullptr) continue;  // its absence is judged once everything settled
        copiesCompared_.insert(where);
        if (engine_->ChangedInVK(item.IDx)) continue;  // the row says VK changed it
        const QString token = TokenOf(item.UserMSG);
        const QString text = publishedText_.value(where, QString::fromStdString(copy->message));
        if (Normalized(item.UserMSG) != text)
            return QString("%1 says published as %2 with «%3»; VK published «%4»")
                .arg(token, where, item.UserMSG, text);
        const TCopyParts parts = PartsOf(copy->attachments);
        const QStringList photos = PhotosOnVK(item);
        const bool idsKnown = !photos.contains(QString());
        if ((idsKnown && photos != parts.photos) || photos.size() != parts.photos.size())
            return QString("%1 says published as %2 with photos %3; VK published %4")
                .arg(token, where, photos.join(u','), parts.photos.join(u','));
        if (item.UserLink != parts.link)
            return QString("%1 says published as %2 with the link «%3»; VK published «%4»")
                .arg(token, where, item.UserLink, parts.link);
    }
    return {};
}

QString TModelWorld::CheckTakenBack() {
    // A copy the user took back (the option off and "Забрать", or a move) stays in VK's
    // postponed posts only while an entry still owns it: a take-back under way or waiting for
    // a hand-off's fate, or stopped for the user to look at (its row naming it).
    if (takenBackGuids_.isEmpty()) return {};
    QSet<QString> owned;
    for (const TMyVKItems& item : queue_->Items()) {
        const QString token = TokenOf(item.UserMSG);
        if (!takenBackGuids_.contains(item.Guid) || leftToVK_.contains(token)) continue;
        // A delete from VK asked before the take-back takes the copy away as well.
        const lifecycle::TLife life = lifecycle::LifeOf(item, item.DeleteAsked);
        // Kept with VK as if nothing had been asked, with no job left to change that (only the
        // user's take-back takes a post back): the take-back was dropped.
        if ((life == lifecycle::TLife::Postponed || life == lifecycle::TLife::EditPending) &&
            !engine_->IsBusyWith(item.IDx))
            return QString("%1 was taken back, yet its row says %2 in %3 as %4")
                .arg(token, lifecycle::NameOf(life), item.VKClub, item.VKPostId);
        owned.insert(item.Guid);
    }
    for (const auto& post : AllPostponed()) {
        const QString guid = QString::fromStdString(post.guid);
        if (guid.isEmpty() || !takenBackGuids_.contains(guid) || owned.contains(guid)) continue;
        const QString token = takenBackGuids_.value(guid);
        if (deleted_.contains(token) || leftToVK_.contains(token)) continue;
        return QString("%1 was taken back, yet VK still holds it as postponed post %2_%3 for %4 s")
            .arg(token)
            .arg(post.communityId)
            .arg(post.postId)
            .arg(post.date - VKNow());
    }
    return {};
}

QString TModelWorld::CheckEveryPostOut() {
    // Too few copies: once everything settled, each post the user asked to publish is on its
    // wall as often as asked, unless a row of it says why not (failed, unknown, missed, still
    // waiting for its time) or the user let go of it.
    QHash<QString, int> copies;
    for (const auto& post : AllWalls()) {
        if (!post.guid.empty()) ++copies[TokenOf(QString::fromStdString(post.message))];
    }
    QSet<QString> saysWhy;
    QHash<QString, int> publishedRows;
    for (const TMyVKItems& item : queue_->Items()) {
        const QString token = TokenOf(item.UserMSG);
        if (lifecycle::LifeOf(item) == lifecycle::TLife::Published)
            ++publishedRows[token];
        else
            saysWhy.insert(token);
    }
    for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it) {
        const QString& token = it.key();
        if (deleted_.contains(token) || leftToVK_.contains(token) || saysWhy.contains(token))
            continue;
        const int needed = std::max(it.value(), publishedRows.value(token));
        if (copies.value(token) < needed)
            return QString("%1 is on its wall %2 times; %3 asked for and no row says why not")
                .arg(token)
                .arg(copies.value(token))
                .arg(needed);
    }
    return {};
}

QString TModelWorld::SettleAndCompare() {
    room_ = -1;
    disk_.SetRoom(-1);
    standin_->ClearFailures();
    SignIn();
    Advance(3600);  // past every pause
    QByteArray before;
    for (int round = 0; round < 12; ++round) {
        Advance(400);  // a look at each community that holds posts is due again
        for (int tick = 0; tick < 20; ++tick) RunTick();
        const QString broken = Check();
        if (!broken.isEmpty()) return broken;
        const QByteArray saved = ReadFileBytes(folder_ + "/history.dat");
        if (round > 0 && saved == before && !engine_->IsBusy()) break;
        before = saved;
    }
    // Every entry's saved state is what VK holds.
    const auto walls = AllWalls();
    const auto postponed = AllPostponed();
    auto find = [](const std::vector<vkstandin::WallPost>& posts, const QString& club,
                   const QString& id) {
        for (const auto& post : posts) {
            if (QString::number(post.communityId) == club && QString::number(post.postId) == id)
                return true;
        }
        return false;
    };
    QSet<QString> claimed;
    QSet<QString> unknown;  // stopped as of unknown state: the user was told to look in VK
    for (const TMyVKItems& item : queue_->Items()) {
        const QString token = TokenOf(item.UserMSG);
        const lifecycle::TLife life = lifecycle::LifeOf(item);
        if (life == lifecycle::TLife::Unknown) unknown.insert(token);
        const QString name = lifecycle::NameOf(life);
        switch (life) {
            case lifecycle::TLife::Postponed:
                if (!find(postponed, item.VKClub, item.VKPostId))
                    return QString("%1 says postponed as %2 in %3; VK does not hold it")
                        .arg(token, item.VKPostId, item.VKClub);
                claimed.insert(item.VKClub + u'_' + item.VKPostId);
                break;
            case lifecycle::TLife::Published:
                if (deletedInVK_.count(
                        {(item.VKClub.isEmpty() ? item.ClubID : item.VKClub).toLongLong(),
                         item.VKPostId.toLongLong()}))
                    break;  // an administrator deleted it in VK
                if (!find(walls, item.VKClub.isEmpty() ? item.ClubID : item.VKClub, item.VKPostId))
                    return QString("%1 says published as %2; no such post on its wall")
                        .arg(token, item.VKPostId);
                break;
            case lifecycle::TLife::Pending:
                if (PlannedTime(item).secsTo(now_) > 120)
                    return QString("%1 is due since %2 s and still waits")
                        .arg(token)
                        .arg(PlannedTime(item).secsTo(now_));
                break;
            case lifecycle::TLife::Failed:
                // Said to be gone from VK's postponed posts: VK did not publish it as the row
                // shows it, which a look at the wall would have found.
                if (IsNotFoundInVK(item) || item.Failure.cause == TFailureCause::DeletedInVK) {
                    for (const auto& post : walls) {
                        if (guidsOf_.value(item.IDx).contains(QString::fromStdString(post.guid)) &&
                            QString::fromStdString(post.message) == Normalized(item.UserMSG))
                            return QString("%1 says «%2», yet VK published it as %3_%4")
                                .arg(token, FailureReason(item.Failure))
                                .arg(post.communityId)
                                .arg(post.postId);
                    }
                }
                [[fallthrough]];
            case lifecycle::TLife::Unknown:
                if (FailureReason(item.Failure).isEmpty())
                    return QString("%1 is %2 and its row says no reason").arg(token, name);
                // Stopped for the user, naming the copy VK may still hold (a take-back VK
                // refused): that copy is the entry's.
                if (!item.VKPostId.isEmpty())
                    claimed.insert((item.VKClub.isEmpty() ? item.ClubID : item.VKClub) + u'_' +
                                   item.VKPostId);
                break;
            default:
                return QString("%1 is still %2 once everything settled").arg(token, name);
        }
    }
    for (const auto& post : postponed) {
        if (post.guid.empty()) continue;  // another administrator's
        const QString token = TokenOf(QString::fromStdString(post.message));
        const QString where =
            QString::number(post.communityId) + u'_' + QString::number(post.postId);
        if (claimed.contains(where) || leftToVK_.contains(token) || deleted_.contains(token) ||
            unknown.contains(token))
            continue;
        return QString("VK holds %1 (post %2) for no entry of the queue").arg(token, where);
    }
    return CheckEveryPostOut();
}
