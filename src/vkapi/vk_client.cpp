#include "vkapi/vk_client.h"

#include "common/product_config.h"
#include "common/work_log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

namespace {

QString Encode(const QString& value) {
    return EncodeURLParam(value.toUtf8());
}

QString ApiBase() {
    return QStringLiteral("https://") + ProductSetting(QStringLiteral("VKApiHost"));
}

QString ApiVersion() {
    return ProductSetting(QStringLiteral("VKApiVersion"));
}

// A JSON number or string member as text ("123456" for both 123456 and "123456").
QString MemberText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(qint64(value.toDouble()));
    return {};
}

// What to tell the user about a failed call: VK's own message, or what came instead.
QString FailureText(const QJsonDocument& answer, const QString& raw) {
    const QJsonObject error = answer.object().value(QStringLiteral("error")).toObject();
    if (!error.isEmpty()) {
        return QStringLiteral("Ошибка VK %1: %2")
            .arg(MemberText(error.value(QStringLiteral("error_code"))),
                 error.value(QStringLiteral("error_msg")).toString());
    }
    if (raw == u"500" || raw.isEmpty()) return QStringLiteral("Нет ответа от сервера VK");
    if (raw.startsWith(u"500")) return QStringLiteral("Сервер VK ответил ошибкой 500");
    if (raw == u"404" || raw == u"400") return QStringLiteral("Сервер VK ответил ошибкой ") + raw;
    return QStringLiteral("Непонятный ответ сервера VK: ") + raw.trimmed().left(200);
}

QJsonValue Response(const QJsonDocument& answer) {
    return answer.object().value(QStringLiteral("response"));
}

}  // namespace

void TVKClient::Log(const QString& text, int level) {
    if (log_ != nullptr) log_->WriteLog(text, level);
}

void TVKClient::LogVKError(const QString& method, const QJsonDocument& answer) {
    const QJsonObject error = answer.object().value(QStringLiteral("error")).toObject();
    if (error.isEmpty()) return;
    Log(QStringLiteral("%1: VK error %2: %3")
            .arg(method, MemberText(error.value(QStringLiteral("error_code"))),
                 error.value(QStringLiteral("error_msg")).toString()),
        LogError);
}

QString TVKClient::ApiUrl(const QString& method,
                          const QList<std::pair<QString, QString>>& params) const {
    QString url = ApiBase() + QStringLiteral("/method/") + method + u'?';
    for (const auto& [name, value] : params) url += name + u'=' + Encode(value) + u'&';
    url += QStringLiteral("access_token=") + Encode(AccessToken) + QStringLiteral("&v=") +
           Encode(ApiVersion());
    return url;
}

QJsonDocument TVKClient::Call(const QString& method,
                              const QList<std::pair<QString, QString>>& params, QString* raw) {
    QString result;
    SendHTTPRequest(QStringLiteral("GET"), ApiUrl(method, params), result, apiTimeouts);
    if (raw != nullptr) *raw = result;
    const QJsonDocument answer = QJsonDocument::fromJson(result.toUtf8());
    LogVKError(method, answer);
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

void TVKClient::VK_GetGroupID(const QString& ScreenName, QString& GroupID) {
    QString raw;
    const QJsonDocument answer =
        Call(QStringLiteral("groups.getById"), {{QStringLiteral("group_id"), ScreenName}}, &raw);
    const QJsonValue response = Response(answer);
    // Current versions answer {"groups":[...]}, older ones the array itself.
    const QJsonArray groups = response.isArray()
                                  ? response.toArray()
                                  : response.toObject().value(QStringLiteral("groups")).toArray();
    const QString id = MemberText(groups.first().toObject().value(QStringLiteral("id")));
    if (id.isEmpty()) return;
    Log(raw, LogInfo);
    GroupID = id;
}

void TVKClient::VK_TrackVisitor() {
    Call(QStringLiteral("stats.trackVisitor"), {});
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
            Log(QStringLiteral("VK_AuthByPassword: %1")
                    .arg(answer.value(QStringLiteral("error")).toString()),
                LogError);
        }
        return false;
    }
    AccessToken = token;
    return true;
}

void TVKClient::VK_GetAlbom(const QString& ClubID, QString& AlbumID) {
    AlbumID.clear();
    QString raw;
    const QJsonDocument answer = Call(QStringLiteral("photos.getAlbums"),
                                      {{QStringLiteral("owner_id"), u'-' + ClubID}}, &raw);
    const QJsonArray items = Response(answer).toObject().value(QStringLiteral("items")).toArray();
    AlbumID = MemberText(items.first().toObject().value(QStringLiteral("id")));
    if (AlbumID.isEmpty()) {
        Log(QStringLiteral("VK_GetAlbom"), LogError);
        Log(raw, LogInfo);
    }
}

void TVKClient::VK_LoadPhoto(const QString& ClubID, const QString& FileName, QString& AttachID) {
    AttachID = QStringLiteral("err");
    QString album = PhotoAlbumID.value(ClubID);
    if (album.isEmpty()) {
        VK_GetAlbom(ClubID, album);
        if (!album.isEmpty()) PhotoAlbumID.insert(ClubID, album);
    }
    QString raw;
    const QJsonDocument server =
        Call(QStringLiteral("photos.getUploadServer"),
             {{QStringLiteral("album_id"), album}, {QStringLiteral("group_id"), ClubID}}, &raw);
    const QString uploadUrl =
        Response(server).toObject().value(QStringLiteral("upload_url")).toString();
    if (uploadUrl.isEmpty()) {
        Log(QStringLiteral("VK_LoadPhoto"), LogError);
        Log(raw, LogInfo);
        return;
    }

    const THttpExchange upload = PostFileHttp(uploadUrl, FileName, uploadTimeouts);
    if (!upload.responded || upload.status != 200) {
        if (upload.responded && upload.status == 413) {
            Log(QStringLiteral("Не удалось загрузить фото - Объект отправки слишком большой"),
                LogWarning);
        }
        return;
    }
    const QJsonObject uploaded = QJsonDocument::fromJson(upload.body).object();
    const QString serverId = MemberText(uploaded.value(QStringLiteral("server")));
    const QString photosList = uploaded.value(QStringLiteral("photos_list")).toString();
    const QString hash = MemberText(uploaded.value(QStringLiteral("hash")));
    // An empty list is the upload server's way of refusing the file.
    if (serverId.isEmpty() || photosList.isEmpty() || photosList == u"[]" || hash.isEmpty()) return;

    const QJsonDocument saved =
        Call(QStringLiteral("photos.save"), {{QStringLiteral("album_id"), album},
                                             {QStringLiteral("group_id"), ClubID},
                                             {QStringLiteral("server"), serverId},
                                             {QStringLiteral("photos_list"), photosList},
                                             {QStringLiteral("hash"), hash}});
    const QString photoId =
        MemberText(Response(saved).toArray().first().toObject().value(QStringLiteral("id")));
    if (!photoId.isEmpty()) AttachID = QStringLiteral("photo-") + ClubID + u'_' + photoId;
}

void TVKClient::PauseAfterPhoto() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < photoPauseMs) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}

bool TVKClient::VK_AddPost(const QString& ClubID, const QString& UserMSG,
                           const TVKAttachesArr& Attaches, const QString& UserLink, bool UserSign,
                           const QString& Guid) {
    Log(QStringLiteral("VK_AddPost start"), LogInfo);
    const bool fromGroup = options_ != nullptr && options_->OPT_SendByGroup;

    // A retry after a failure sends the whole post again; photos that the failed attempt
    // already uploaded for this post are reused, not uploaded twice.
    QHash<int, QString>& uploaded = uploadedFor_[Guid];
    QStringList ids;
    if (Attaches.isEmpty()) {
        Log(QStringLiteral("LastAttach load ok"), LogInfo);
    } else {
        for (int i = 0; i < Attaches.size(); ++i) {
            const TVKAttaches& attach = Attaches[i];
            QString id = QStringLiteral("err");
            if (attach.AttachType == u"photo") {
                if (!Guid.isEmpty() && uploaded.contains(i)) {
                    id = uploaded.value(i);
                } else {
                    VK_LoadPhoto(ClubID, attach.FileName, id);
                    if (id != u"err" && !Guid.isEmpty()) uploaded.insert(i, id);
                    PauseAfterPhoto();
                }
            } else if (attach.AttachType == u"audio" && !attach.VKId.isEmpty()) {
                id = attach.VKId;
            }
            if (id == u"err") {
                Log(QStringLiteral("err"), LogInfo);
            } else {
                ids << id;
            }
        }
    }
    if (!UserLink.isEmpty()) ids << UserLink;
    const QString list = ids.join(u',');
    if (!Attaches.isEmpty()) {
        LastAttach = list;
        Log(QStringLiteral("LastAttach save ok"), LogInfo);
    }

    QList<std::pair<QString, QString>> params = {
        {QStringLiteral("owner_id"), u'-' + ClubID},
        {QStringLiteral("from_group"), fromGroup ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("message"), UserMSG},
        {QStringLiteral("attachments"), list},
        {QStringLiteral("signed"), UserSign ? QStringLiteral("1") : QStringLiteral("0")}};
    if (!Guid.isEmpty()) params.append({QStringLiteral("guid"), Guid});
    QString raw;
    const QJsonDocument answer = Call(QStringLiteral("wall.post"), params, &raw);
    Log(raw, LogInfo);
    const bool published =
        !MemberText(Response(answer).toObject().value(QStringLiteral("post_id"))).isEmpty();
    LastPostOK = published;
    if (published) {
        LastAttach.clear();
        LastError.clear();
        uploadedFor_.remove(Guid);
    } else {
        LastError = FailureText(answer, raw);
    }
    Log(QStringLiteral("VK_AddPost finish"), LogInfo);
    return published;
}

QString PostGuid(const TMyVKItems& item) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    };
    add(item.ClubID);
    add(item.UserDate.toString(Qt::ISODate));
    add(item.UserTime.toString(Qt::ISODate));
    add(item.UserMSG);
    for (const TVKAttaches& a : item.UserAttach) {
        add(a.AttachType);
        add(a.FileName);
        add(a.VKId);
    }
    add(item.UserLink);
    add(item.UserSign ? QStringLiteral("1") : QStringLiteral("0"));
    return QString::fromLatin1(hash.result().toHex().left(32));
}
