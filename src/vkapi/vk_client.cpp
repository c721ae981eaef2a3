#include "vkapi/vk_client.h"

#include "common/clock.h"
#include "common/product_config.h"
#include "common/vk_clock.h"
#include "common/work_log.h"
#include "vkapi/api_pace.h"
#include "vkapi/http_date.h"
#include "vkapi/photo_check.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace {

// VK's "Internal server error": it may come after VK carried the call out.
constexpr int kVKInternalError = 10;

QString Encode(const QString& value) {
    return EncodeURLParam(value.toUtf8());
}

QString ApiVersion() {
    return ProductSetting(QStringLiteral("VKApiVersion"));
}

TVKStep Failed(TStepFailure failure) {
    TVKStep step;
    step.failure = std::move(failure);
    return step;
}

TVKStep Succeeded(const QString& value) {
    TVKStep step;
    step.ok = true;
    step.value = value;
    return step;
}

}  // namespace

QString WallText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

void TVKClient::Log(const QString& text, int level) {
    // A client made for one errand (a community check, a report) logs into the program's log.
    if (log_ != nullptr) {
        log_->WriteLog(text, level);
    } else {
        WriteLog(text, level);
    }
}

void TVKClient::LogUpload(const QString& url, const TVKAnswer& answer, qsizetype files) {
    // The address's query is VK's key to the upload: only where it went is logged.
    const QUrl address(url);
    const QString where = address.host() + address.path();
    if (!answer.answered) {
        Log(QStringLiteral("Загрузка фото на %1: нет ответа: %2").arg(where, answer.transportError),
            LogError);
    } else if (answer.httpStatus != 200) {
        Log(QStringLiteral("Загрузка фото на %1: сервер ответил кодом %2")
                .arg(where)
                .arg(answer.httpStatus),
            LogError);
    } else {
        Log(QStringLiteral("Загрузка фото на %1: выполнена, файлов: %2").arg(where).arg(files),
            LogInfo);
    }
}

TVKAnswer TVKClient::CallApi(const QString& method,
                             const QList<std::pair<QString, QString>>& params) {
    QString form;
    for (const auto& [name, value] : params) form += name + u'=' + Encode(value) + u'&';
    form += QStringLiteral("access_token=") + Encode(AccessToken) + QStringLiteral("&v=") +
            Encode(ApiVersion());
    const QString url = QStringLiteral("https://") + ProductSetting(QStringLiteral("VKApiHost")) +
                        QStringLiteral("/method/") + method;
    // Every thread's calls keep to one pace, so that VK never sees more than it takes. The
    // turn is taken once the connection stands: how long a connection takes varies, and must
    // not bunch calls at VK.
    ApplyConfiguredApiPace();
    const std::atomic<bool>* cancel = apiTimeouts.cancel;
    const THttpExchange exchange = PostFormHttp(
        url, form.toLatin1(), apiTimeouts, [cancel] { TApiPace::Instance().WaitForTurn(cancel); });
    // Every answer says VK's time: the dates of posts are VK's, and the computer's clock may
    // be minutes off.
    if (const std::optional<qint64> vkTime = DateHeaderOf(exchange.headerLines))
        skedlo::NoteVKTime(*vkTime, skedlo::Now().toSecsSinceEpoch());
    const TVKAnswer answer = AnswerOf(exchange);
    if (answer.vkErrorCode == 6) TApiPace::Instance().TooManyRequests();
    if (answer.vkErrorCode != 0) {
        // VK's own words follow the code as VK sent them.
        Log(QStringLiteral("Вызов «%1»: ВКонтакте вернул ошибку %2: %3")
                .arg(method)
                .arg(answer.vkErrorCode)
                .arg(answer.vkErrorMessage),
            LogError);
    } else if (!answer.answered) {
        Log(QStringLiteral("Вызов «%1»: нет ответа: %2").arg(method, answer.transportError),
            LogError);
    } else if (answer.httpStatus != 200) {
        Log(QStringLiteral("Вызов «%1»: сервер ВКонтакте ответил кодом %2")
                .arg(method)
                .arg(answer.httpStatus),
            LogError);
    } else if (answer.json.isNull()) {
        Log(QStringLiteral("Вызов «%1»: ответ ВКонтакте не удалось прочитать").arg(method),
            LogError);
    } else {
        QString line = QStringLiteral("Вызов «%1»: выполнен").arg(method);
        if (method == u"wall.post" || method == u"wall.edit") {
            line += QStringLiteral(", запись ВКонтакте ") +
                    MemberText(answer.Response().toObject().value(QStringLiteral("post_id")));
        }
        Log(line, LogInfo);
    }
    return answer;
}

void TVKClient::ExtractTokenFromURL(const QString& URL, QString& Token) {
    QString address = URL;
    const qsizetype expires = address.indexOf(QStringLiteral("&expires_in"));
    if (expires >= 0) address.truncate(expires);
    const QString marker = QStringLiteral("access_token=");
    const qsizetype at = address.indexOf(marker);
    Token = at < 0 ? QString() : address.mid(at + marker.size());
}

TVKStep TVKClient::LookUpCommunity(const QString& idOrScreenName) {
    const TVKAnswer answer =
        CallApi(QStringLiteral("groups.getById"), {{QStringLiteral("group_id"), idOrScreenName}});
    if (!answer.Ok())
        return Failed(ClassifyAnswer(answer, QStringLiteral("Сообщество не найдено")));
    const QJsonValue response = answer.Response();
    // Current versions answer {"groups":[...]}, older ones the array itself.
    const QJsonArray groups = response.isArray()
                                  ? response.toArray()
                                  : response.toObject().value(QStringLiteral("groups")).toArray();
    const QJsonObject group = groups.first().toObject();
    const QString id = MemberText(group.value(QStringLiteral("id")));
    if (id.isEmpty()) return Failed(PermanentFailure(QStringLiteral("Сообщество не найдено")));
    TVKStep step = Succeeded(id);
    step.name = group.value(QStringLiteral("name")).toString();
    return step;
}

void TVKClient::VK_GetGroupID(const QString& ScreenName, QString& GroupID) {
    const TVKStep step = LookUpCommunity(ScreenName);
    if (!step.ok) return;
    Log(QStringLiteral("Сообщество «%1» найдено: номер %2").arg(ScreenName, step.value), LogInfo);
    GroupID = step.value;
}

void TVKClient::VK_TrackVisitor() {
    CallApi(QStringLiteral("stats.trackVisitor"), {});
}

bool TVKClient::VK_AuthByPassword() {
    const QString url =
        QStringLiteral("https://") + ProductSetting(QStringLiteral("VKOAuthHost")) +
        QStringLiteral("/token?grant_type=password&client_id=") +
        Encode(ProductSetting(QStringLiteral("VKAppId"))) + QStringLiteral("&client_secret=") +
        Encode(ProductSetting(QStringLiteral("VKAppSecret"))) + QStringLiteral("&username=") +
        Encode(UserLogin) + QStringLiteral("&password=") + Encode(UserPassword) +
        QStringLiteral("&captcha_key=&captcha_sid=&v=") + Encode(ApiVersion());
    QString result;
    SendHTTPRequest(QStringLiteral("GET"), url, result, apiTimeouts);
    const QJsonObject answer = QJsonDocument::fromJson(result.toUtf8()).object();
    const QString token = answer.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty()) {
        if (answer.contains(QStringLiteral("error"))) {
            // VK's own word for the refusal.
            Log(QStringLiteral("Вход по паролю не удался: %1")
                    .arg(answer.value(QStringLiteral("error")).toString()),
                LogError);
        }
        return false;
    }
    AccessToken = token;
    return true;
}

void TVKClient::VK_GetAlbom(const QString& ClubID, QString& AlbumID) {
    QString album;
    TStepFailure failure;
    AlbumID = AlbumFor(ClubID, album, failure) ? album : QString();
}

bool TVKClient::AlbumFor(const QString& ClubID, QString& album, TStepFailure& failure) {
    album = PhotoAlbumID.value(ClubID);
    if (!album.isEmpty()) return true;
    const TVKAnswer answer =
        CallApi(QStringLiteral("photos.getAlbums"), {{QStringLiteral("owner_id"), u'-' + ClubID}});
    if (!answer.Ok()) {
        Log(QStringLiteral("VK_GetAlbom"), LogError);
        failure = ClassifyAnswer(answer, QStringLiteral("ВКонтакте не показал альбомы сообщества"));
        return false;
    }
    const QJsonArray items = answer.Response().toObject().value(QStringLiteral("items")).toArray();
    album = MemberText(items.first().toObject().value(QStringLiteral("id")));
    // Without an album the upload goes on without one, as VK may still take it.
    if (album.isEmpty()) {
        Log(QStringLiteral("VK_GetAlbom"), LogError);
    } else {
        PhotoAlbumID.insert(ClubID, album);
    }
    return true;
}

TVKClient::TBatchOutcome TVKClient::SendPhotoBatch(const QString& ClubID, const QStringList& files,
                                                   QStringList& ids, TStepFailure& failure) {
    const bool several = files.size() > 1;
    for (const QString& file : files) {
        const TPhotoFileInfo info = InspectPhotoFile(file);
        if (info.problem != TPhotoFileInfo::None) {
            Log(QStringLiteral("Фото не отправлено: %1").arg(PhotoProblemText(info, file)),
                LogError);
            failure = PermanentFailure(PhotoProblemText(info, file));
            return TBatchOutcome::Failed;
        }
    }
    QString album;
    if (!AlbumFor(ClubID, album, failure)) return TBatchOutcome::Failed;
    const TVKAnswer server =
        CallApi(QStringLiteral("photos.getUploadServer"),
                {{QStringLiteral("album_id"), album}, {QStringLiteral("group_id"), ClubID}});
    const QString uploadUrl =
        server.Response().toObject().value(QStringLiteral("upload_url")).toString();
    if (!server.Ok() || uploadUrl.isEmpty()) {
        Log(QStringLiteral("VK_LoadPhoto"), LogError);
        // A stale album id is asked for again next time.
        PhotoAlbumID.remove(ClubID);
        failure =
            ClassifyAnswer(server, QStringLiteral("ВКонтакте не дал адрес для загрузки фото"));
        return TBatchOutcome::Failed;
    }

    const THttpExchange upload = PostFilesHttp(uploadUrl, files, uploadTimeouts);
    const TVKAnswer uploaded = AnswerOf(upload);
    LogUpload(uploadUrl, uploaded, files.size());
    if (upload.responded && upload.status == 413) {
        Log(QStringLiteral("Не удалось загрузить фото - Объект отправки слишком большой"),
            LogWarning);
        // Several files together may be too much where each alone is not.
        if (several) return TBatchOutcome::Short;
        failure = PermanentFailure(QStringLiteral("Фото «%1» слишком большое для ВКонтакте")
                                       .arg(QFileInfo(files.first()).fileName()));
        return TBatchOutcome::Failed;
    }
    if (!uploaded.Ok()) {
        Log(QStringLiteral("Фото не загружены: сервер загрузки не принял их"), LogError);
        failure = ClassifyAnswer(uploaded, QStringLiteral("Непонятный ответ сервера загрузки"));
        return TBatchOutcome::Failed;
    }
    const QJsonObject body = uploaded.json.object();
    const QString serverId = MemberText(body.value(QStringLiteral("server")));
    const QString photosList = body.value(QStringLiteral("photos_list")).toString();
    const QString hash = MemberText(body.value(QStringLiteral("hash")));
    const qsizetype listed = QJsonDocument::fromJson(photosList.toUtf8()).array().size();
    // An empty list is the upload server's way of refusing a file; with several, each goes
    // again on its own, so that the one refused is named.
    if (serverId.isEmpty() || listed == 0 || hash.isEmpty()) {
        Log(QStringLiteral("Фото не загружены: сервер загрузки вернул пустой список"), LogError);
        if (several) return TBatchOutcome::Short;
        failure = PermanentFailure(QStringLiteral("ВКонтакте не принял фото «%1»")
                                       .arg(QFileInfo(files.first()).fileName()));
        return TBatchOutcome::Failed;
    }
    if (listed < files.size()) {
        Log(QStringLiteral("Сервер загрузки принял %1 фото из %2: остальные пойдут по одному")
                .arg(listed)
                .arg(files.size()),
            LogWarning);
        return TBatchOutcome::Short;
    }

    const TVKAnswer saved =
        CallApi(QStringLiteral("photos.save"), {{QStringLiteral("album_id"), album},
                                                {QStringLiteral("group_id"), ClubID},
                                                {QStringLiteral("server"), serverId},
                                                {QStringLiteral("photos_list"), photosList},
                                                {QStringLiteral("hash"), hash}});
    if (!saved.Ok()) {
        failure = ClassifyAnswer(saved, QStringLiteral("ВКонтакте не сохранил фото"));
        return TBatchOutcome::Failed;
    }
    ids.clear();
    for (const QJsonValue& photo : saved.Response().toArray()) {
        const QString id = MemberText(photo.toObject().value(QStringLiteral("id")));
        if (!id.isEmpty()) ids << QStringLiteral("photo-") + ClubID + u'_' + id;
    }
    if (ids.size() == files.size()) return TBatchOutcome::Done;
    if (several && ids.size() < files.size()) {
        Log(QStringLiteral("ВКонтакте сохранил %1 фото из %2: остальные пойдут по одному")
                .arg(ids.size())
                .arg(files.size()),
            LogWarning);
        return TBatchOutcome::Short;
    }
    failure = ClassifyAnswer(saved, QStringLiteral("ВКонтакте не сохранил фото"));
    return TBatchOutcome::Failed;
}

TVKPhotoBatch TVKClient::UploadPhotos(const QString& ClubID, const QStringList& files) {
    TVKPhotoBatch batch;
    if (files.isEmpty()) {
        batch.ok = true;
        return batch;
    }
    switch (SendPhotoBatch(ClubID, files, batch.ids, batch.failure)) {
        case TBatchOutcome::Done:
            batch.ok = batch.ids.size() == files.size();
            return batch;
        case TBatchOutcome::Failed:
            return batch;
        case TBatchOutcome::Short:
            break;
    }
    // VK took fewer photos than it was sent: each file once more, on its own. When one of
    // them fails, those before it are on VK and stay the post's.
    batch.ids.clear();
    for (const QString& file : files) {
        const TVKStep step = UploadPhoto(ClubID, file);
        if (!step.ok) {
            batch.failure = step.failure;
            return batch;
        }
        batch.ids << step.value;
    }
    batch.ok = batch.ids.size() == files.size();
    return batch;
}

TVKStep TVKClient::UploadPhoto(const QString& ClubID, const QString& FileName) {
    QStringList ids;
    TStepFailure failure;
    switch (SendPhotoBatch(ClubID, {FileName}, ids, failure)) {
        case TBatchOutcome::Done:
            return Succeeded(ids.first());
        case TBatchOutcome::Failed:
            return Failed(failure);
        case TBatchOutcome::Short:
            break;
    }
    return Failed(PermanentFailure(QStringLiteral("ВКонтакте не сохранил фото")));
}

void TVKClient::VK_LoadPhoto(const QString& ClubID, const QString& FileName, QString& AttachID) {
    const TVKStep step = UploadPhoto(ClubID, FileName);
    AttachID = step.ok ? step.value : QStringLiteral("err");
}

TVKStep TVKClient::PostToWall(const TWallPostRequest& post) {
    QStringList list = post.attachments;
    if (!post.link.isEmpty()) list << post.link;
    QList<std::pair<QString, QString>> params = {
        {QStringLiteral("owner_id"), u'-' + post.clubId},
        {QStringLiteral("from_group"), post.fromGroup ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("message"), post.message},
        {QStringLiteral("attachments"), list.join(u',')},
        {QStringLiteral("signed"), post.sign ? QStringLiteral("1") : QStringLiteral("0")}};
    if (!post.guid.isEmpty()) params.append({QStringLiteral("guid"), post.guid});
    if (post.publishDate != 0)
        params.append({QStringLiteral("publish_date"), QString::number(post.publishDate)});
    const TVKAnswer answer = CallApi(QStringLiteral("wall.post"), params);
    const QString postId =
        MemberText(answer.Response().toObject().value(QStringLiteral("post_id")));
    if (answer.Ok() && !postId.isEmpty()) return Succeeded(postId);
    TStepFailure failure =
        ClassifyAnswer(answer, QStringLiteral("Непонятный ответ ВКонтакте на публикацию"));
    // Without an answer, a server error, VK's internal error (VK may fail after it acted) or an
    // answer that says nothing, the post may be on the wall all the same.
    failure.outcomeUnknown = !answer.answered || answer.httpStatus >= 500 ||
                             (answer.httpStatus == 200 && answer.vkErrorCode == 0) ||
                             answer.vkErrorCode == kVKInternalError;
    return Failed(failure);
}

namespace {

TVKWallPost WallPostOf(const QJsonObject& post) {
    TVKWallPost p;
    p.id = MemberText(post.value(QStringLiteral("id")));
    p.date = MemberText(post.value(QStringLiteral("date"))).toLongLong();
    p.text = post.value(QStringLiteral("text")).toString();
    p.postponedId = MemberText(post.value(QStringLiteral("postponed_id")));
    p.postponed = post.value(QStringLiteral("post_type")).toString() == u"postpone";
    p.pinned = MemberText(post.value(QStringLiteral("is_pinned"))) == u"1";
    for (const QJsonValue& a : post.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject attach = a.toObject();
        if (attach.value(QStringLiteral("type")).toString() == u"link" && p.link.isEmpty())
            p.link = attach.value(QStringLiteral("link"))
                         .toObject()
                         .value(QStringLiteral("url"))
                         .toString();
        if (attach.value(QStringLiteral("type")).toString() != u"photo") continue;
        const QJsonObject photo = attach.value(QStringLiteral("photo")).toObject();
        p.photos << QStringLiteral("photo") + MemberText(photo.value(QStringLiteral("owner_id"))) +
                        u'_' + MemberText(photo.value(QStringLiteral("id")));
    }
    return p;
}

bool ItemsOf(const TVKAnswer& answer, QList<TVKWallPost>& posts, qint64* count = nullptr) {
    const QJsonObject response = answer.Response().toObject();
    const QJsonValue items = response.value(QStringLiteral("items"));
    if (!answer.Ok() || !items.isArray()) return false;
    for (const QJsonValue& item : items.toArray()) posts << WallPostOf(item.toObject());
    if (count != nullptr) *count = MemberText(response.value(QStringLiteral("count"))).toLongLong();
    return true;
}

}  // namespace

bool TVKClient::ListPostponed(const QString& ClubID, QList<TVKWallPost>& posts,
                              TStepFailure& failure) {
    posts.clear();
    qint64 total = 0;
    for (int offset = 0; offset == 0 || offset < total; offset += 100) {
        const TVKAnswer answer = CallApi(QStringLiteral("wall.get"),
                                         {{QStringLiteral("owner_id"), u'-' + ClubID},
                                          {QStringLiteral("filter"), QStringLiteral("postponed")},
                                          {QStringLiteral("count"), QStringLiteral("100")},
                                          {QStringLiteral("offset"), QString::number(offset)}});
        if (!ItemsOf(answer, posts, &total)) {
            failure =
                ClassifyAnswer(answer, QStringLiteral("ВКонтакте не показал отложенные записи"));
            return false;
        }
    }
    return true;
}

bool TVKClient::PostsById(const QString& ClubID, const QStringList& ids, QList<TVKWallPost>& posts,
                          TStepFailure& failure) {
    posts.clear();
    if (ids.isEmpty()) return true;
    QStringList names;
    for (const QString& id : ids) names << u'-' + ClubID + u'_' + id;
    const TVKAnswer answer =
        CallApi(QStringLiteral("wall.getById"), {{QStringLiteral("posts"), names.join(u',')}});
    if (ItemsOf(answer, posts)) return true;
    failure = ClassifyAnswer(answer, QStringLiteral("ВКонтакте не показал записи"));
    return false;
}

bool TVKClient::WallSince(const QString& ClubID, qint64 since, QList<TVKWallPost>& posts,
                          TStepFailure& failure, int* pages) {
    posts.clear();
    // Pages overlap, so a post that moved up while the pages were read (one deleted above
    // it) is not missed; one met twice (new posts came above it) is kept once.
    constexpr int kPage = 100;
    constexpr int kOverlap = 10;
    constexpr int kMostPages = 100;
    QSet<QString> seen;
    for (int page = 0, offset = 0;; ++page, offset += kPage - kOverlap) {
        if (page == kMostPages) {
            failure.failure = {TFailureKind::Transient, 0,
                               QStringLiteral("на стене слишком много записей за это время"),
                               QStringLiteral("просмотрено %1 записей").arg(posts.size())};
            return false;
        }
        const TVKAnswer answer = CallApi(QStringLiteral("wall.get"),
                                         {{QStringLiteral("owner_id"), u'-' + ClubID},
                                          {QStringLiteral("filter"), QStringLiteral("all")},
                                          {QStringLiteral("count"), QString::number(kPage)},
                                          {QStringLiteral("offset"), QString::number(offset)}});
        QList<TVKWallPost> items;
        qint64 total = 0;
        if (!ItemsOf(answer, items, &total)) {
            failure =
                ClassifyAnswer(answer, QStringLiteral("ВКонтакте не показал стену сообщества"));
            return false;
        }
        if (pages != nullptr) *pages = page + 1;
        bool older = false;
        for (const TVKWallPost& post : items) {
            // A pinned post stands first whatever its date.
            if (!post.pinned && post.date < since) older = true;
            if (seen.contains(post.id)) continue;
            seen.insert(post.id);
            posts << post;
        }
        if (older || items.size() < kPage || offset + kPage >= total) return true;
    }
}

TVKStep TVKClient::EditOnWall(const TWallPostRequest& post, const QString& postId) {
    QStringList list = post.attachments;
    if (!post.link.isEmpty()) list << post.link;
    QList<std::pair<QString, QString>> params = {
        {QStringLiteral("owner_id"), u'-' + post.clubId},
        {QStringLiteral("post_id"), postId},
        {QStringLiteral("message"), post.message},
        {QStringLiteral("attachments"), list.join(u',')},
        {QStringLiteral("signed"), post.sign ? QStringLiteral("1") : QStringLiteral("0")}};
    if (post.publishDate != 0)
        params.append({QStringLiteral("publish_date"), QString::number(post.publishDate)});
    const TVKAnswer answer = CallApi(QStringLiteral("wall.edit"), params);
    const QString id = MemberText(answer.Response().toObject().value(QStringLiteral("post_id")));
    if (answer.Ok() && !id.isEmpty()) return Succeeded(id);
    return Failed(
        ClassifyAnswer(answer, QStringLiteral("Непонятный ответ ВКонтакте на изменение")));
}

TVKStep TVKClient::DeleteFromWall(const QString& ClubID, const QString& postId) {
    const TVKAnswer answer =
        CallApi(QStringLiteral("wall.delete"),
                {{QStringLiteral("owner_id"), u'-' + ClubID}, {QStringLiteral("post_id"), postId}});
    if (answer.Ok() && MemberText(answer.Response()) == u"1") return Succeeded(postId);
    return Failed(ClassifyAnswer(answer, QStringLiteral("Непонятный ответ ВКонтакте на удаление")));
}

TVKStep TVKClient::PublishPostponedNow(const QString& ClubID, const QString& postId) {
    const TVKAnswer answer =
        CallApi(QStringLiteral("wall.post"),
                {{QStringLiteral("owner_id"), u'-' + ClubID}, {QStringLiteral("post_id"), postId}});
    const QString id = MemberText(answer.Response().toObject().value(QStringLiteral("post_id")));
    if (answer.Ok() && !id.isEmpty()) return Succeeded(id);
    TStepFailure failure =
        ClassifyAnswer(answer, QStringLiteral("Непонятный ответ ВКонтакте на публикацию"));
    failure.outcomeUnknown =
        !answer.answered || answer.httpStatus >= 500 || answer.vkErrorCode == kVKInternalError;
    return Failed(failure);
}
