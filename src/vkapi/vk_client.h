#pragma once

#include "common/options.h"
#include "queue/post_records.h"
#include "vkapi/http_request.h"
#include "vkapi/vk_answer.h"
#include "vkapi/vkid_sign_in.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class TWorkLog;

// One step of a publication and how it ended.
struct TVKStep {
    bool ok = false;
    QString value;  // what the step produced: a photo id, a post id, a community id
    QString name;   // a community's name (LookUpCommunity)
    TStepFailure failure;
};

// Photos uploaded together: their ids ("photo-<club>_<id>") in the order of the files. A
// failed batch may still hold the ids of its first files, which are on VK.
struct TVKPhotoBatch {
    bool ok = false;
    QStringList ids;
    TStepFailure failure;
};

// What one wall.post sends.
struct TWallPostRequest {
    QString clubId;
    QString message;
    QStringList attachments;  // "photo-<club>_<id>", audio ids; the link goes last
    QString link;
    bool sign = false;
    bool fromGroup = false;
    QString guid;
    qint64 publishDate = 0;  // Unix time: VK keeps the post among its postponed posts till then
};

// A post as VK lists it.
struct TVKWallPost {
    QString id;
    qint64 date = 0;  // published at, or planned for (a postponed post)
    QString text;
    QStringList photos;   // "photo<owner>_<id>"
    QString postponedId;  // published from a postponed post: that post's id
    QString link;         // the link attached, as VK gives it back
    bool postponed = false;
    bool pinned = false;  // stands first on the wall whatever its date
};

// The VK API client: the signed-in user's token and what the client remembers during one
// run. All calls are synchronous and block the thread they run on, so the program makes
// them on worker threads; API calls are POSTs with a form body. Hosts, API version and
// application come from the product settings. Nothing here logs a token or a password.
class TVKClient {
public:
    explicit TVKClient(TWorkLog* log = nullptr) : log_(log) {}

    // The main window's options (OPT_SendByGroup); without them posts go out from the user.
    void SetOptions(const TOptions* options) { options_ = options; }

    QString AccessToken;                   // empty when nobody is signed in
    TVKIDSession VKID;                     // renews AccessToken (VK ID sign-in only)
    QString UserLogin;                     // for the reserve sign-in
    QString UserPassword;                  // for the reserve sign-in
    QHash<QString, QString> PhotoAlbumID;  // community -> album photos go into, for the run
    bool LastPostOK = true;                // the last VK_AddPost went out
    QString LastAttach;  // the attachment list of the last VK_AddPost with attachments

    THttpTimeouts apiTimeouts{15, 60};
    THttpTimeouts uploadTimeouts{15, 300};

    // The token in the fragment of the address the authorization page ended at; empty if none.
    static void ExtractTokenFromURL(const QString& URL, QString& Token);
    // A community's numeric id from its short name; GroupID is left alone when not found.
    void VK_GetGroupID(const QString& ScreenName, QString& GroupID);
    // Reports the start of a run to VK's application statistics.
    void VK_TrackVisitor();
    // The reserve sign-in with UserLogin and UserPassword; sets AccessToken on success.
    bool VK_AuthByPassword();
    // The id of the community's first photo album, or empty.
    void VK_GetAlbom(const QString& ClubID, QString& AlbumID);
    // Uploads a photo into the community's album: "photo-<club>_<id>", or "err".
    void VK_LoadPhoto(const QString& ClubID, const QString& FileName, QString& AttachID);
    // Publishes a post with all its photos, or not at all: when a photo cannot be uploaded
    // nothing goes to the wall. True when VK answered with a post id; why not is in the log.
    // Guid identifies the post's planned publication, so that VK never publishes it twice.
    // PhotoIds, when given, are the post's photos already on VK (position -> id): those
    // uploaded now are added, also when the publication fails, so a retry that hands them in
    // again uploads none twice. It takes the steps the publication worker takes
    // (publication_steps.cpp), all at once.
    bool VK_AddPost(const QString& ClubID, const QString& UserMSG, const TVKAttachesArr& Attaches,
                    const QString& UserLink, bool UserSign, const QString& Guid = {},
                    QMap<int, QString>* PhotoIds = nullptr);

    // The steps of a publication.
    // A photo into the community's album, checked first: value "photo-<club>_<id>".
    TVKStep UploadPhoto(const QString& ClubID, const QString& FileName);
    // VK's album upload takes this many files in one request.
    static constexpr int kPhotosPerUpload = 5;
    // Up to kPhotosPerUpload photos, each checked first, in one upload and one photos.save.
    // When VK answers fewer photos than it was sent, each file goes again on its own.
    TVKPhotoBatch UploadPhotos(const QString& ClubID, const QStringList& files);
    // The post itself: value is VK's post id.
    TVKStep PostToWall(const TWallPostRequest& post);
    // VK's postponed posts.
    // All postponed posts of a community, a hundred a call.
    bool ListPostponed(const QString& ClubID, QList<TVKWallPost>& posts, TStepFailure& failure);
    // The posts with these ids that exist (published or postponed).
    bool PostsById(const QString& ClubID, const QStringList& ids, QList<TVKWallPost>& posts,
                   TStepFailure& failure);
    // The community's wall, latest first, back to a post dated before `since` (Unix time) or
    // its end; `pages` says how many calls it took.
    bool WallSince(const QString& ClubID, qint64 since, QList<TVKWallPost>& posts,
                   TStepFailure& failure, int* pages = nullptr);
    // Changes a post VK holds: value is its id.
    TVKStep EditOnWall(const TWallPostRequest& post, const QString& postId);
    // Removes a post from the wall or from the postponed posts.
    TVKStep DeleteFromWall(const QString& ClubID, const QString& postId);
    // Publishes a postponed post at once: value is the id it has on the wall.
    TVKStep PublishPostponedNow(const QString& ClubID, const QString& postId);

    // A community by id or short name: value is its id, name its name.
    TVKStep LookUpCommunity(const QString& idOrScreenName);

    // One API call: a POST of the parameters, the token and the version as a form.
    TVKAnswer CallApi(const QString& method, const QList<std::pair<QString, QString>>& params);

private:
    enum class TBatchOutcome { Done, Short, Failed };  // Short: VK took fewer than it was sent
    TBatchOutcome SendPhotoBatch(const QString& ClubID, const QStringList& files, QStringList& ids,
                                 TStepFailure& failure);
    void Log(const QString& text, int level);
    // How an upload went, without the address's query.
    void LogUpload(const QString& url, const TVKAnswer& answer, qsizetype files);
    // The community's album, asked for once per run; a failed answer fails the step.
    bool AlbumFor(const QString& ClubID, QString& album, TStepFailure& failure);

    TWorkLog* log_ = nullptr;
    const TOptions* options_ = nullptr;
};

// The text VK would compare: every line end as "\n".
QString WallText(const QString& text);
