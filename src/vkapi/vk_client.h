#pragma once

#include "common/options.h"
#include "queue/post_records.h"
#include "vkapi/http_request.h"

#include <QHash>
#include <QJsonDocument>
#include <QString>

class TWorkLog;

// The VK API client: the signed-in user's token and what the client remembers during one
// run. All calls are synchronous; hosts, API version and application come from the product
// settings. Nothing here logs a token or a password.
class TVKClient {
public:
    explicit TVKClient(TWorkLog* log = nullptr) : log_(log) {}

    // The main window's options (OPT_SendByGroup); without them posts go out from the user.
    void SetOptions(const TOptions* options) { options_ = options; }

    QString AccessToken;                   // empty when nobody is signed in
    QString UserLogin;                     // for the reserve sign-in
    QString UserPassword;                  // for the reserve sign-in
    QHash<QString, QString> PhotoAlbumID;  // community -> album photos go into, for the run
    bool LastPostOK = true;
    QString LastAttach;  // the attachment list of the last publication with attachments
    QString LastError;   // why the last publication failed, for the user; empty after a success

    THttpTimeouts apiTimeouts{15, 60};
    THttpTimeouts uploadTimeouts{15, 300};
    int photoPauseMs = 1000;  // after each photo upload; window events are processed meanwhile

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
    // Publishes a post; true when VK answered with a post id. Guid identifies the post's
    // planned publication, so that VK never publishes it twice; photos that a failed attempt
    // already uploaded for the same Guid are reused.
    bool VK_AddPost(const QString& ClubID, const QString& UserMSG, const TVKAttachesArr& Attaches,
                    const QString& UserLink, bool UserSign, const QString& Guid = {});

    // The address of an API method with its parameters, the token and the version.
    QString ApiUrl(const QString& method, const QList<std::pair<QString, QString>>& params) const;

private:
    QJsonDocument Call(const QString& method, const QList<std::pair<QString, QString>>& params,
                       QString* raw = nullptr);
    void Log(const QString& text, int level);
    void LogVKError(const QString& method, const QJsonDocument& answer);
    void PauseAfterPhoto();

    TWorkLog* log_ = nullptr;
    const TOptions* options_ = nullptr;
    QHash<QString, QHash<int, QString>> uploadedFor_;  // Guid -> attachment position -> id
};

// A stable identifier of a post's planned publication: its community, time and content.
QString PostGuid(const TMyVKItems& item);
