#pragma once

// A stand-in for VK on 127.0.0.1, for tests and the sandbox: the API methods the program
// calls (GET with a query or POST with a form body, as VK takes them), the photo upload
// server, the token endpoint, the authorization page, and the
// maker's update description file, answering in the shapes VK uses today. It records every
// request and can be told to fail in each way VK fails.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vkstandin {

struct RecordedRequest {
    bool https = false;
    std::string method;                              // GET, POST
    std::string path;                                // /method/wall.post, /upload.php, /token, ...
    std::multimap<std::string, std::string> params;  // query parameters, decoded
    std::multimap<std::string, std::string> headers;
    std::string target;  // path and query as received
    size_t bodySize = 0;
    std::chrono::steady_clock::time_point at;  // when it arrived
    std::string fileField;                     // multipart file part name, when one came
    std::string fileName;
    std::vector<std::string> fileNames;  // every file part's file name, in the body's order
    std::string fileContentType;
    bool formBody = false;  // the parameters came as a form body (POST)

    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const { return params.count(name) > 0; }
};

enum class FailureKind {
    None,                // this call goes through: FailNext can so fail a later call
    VkError,             // HTTP 200 with {"error":{"error_code":code,"error_msg":message}}
    HttpStatus,          // that status with a short body
    Redirect,            // 302 with a Location header
    RedirectNoLocation,  // 302 without one
    Timeout,             // answer only after delayMs
    Drop,                // the connection is closed in the middle of the answer
    DropAfterHandling,   // the request is carried out, then the answer is lost on the way
    // The request is carried out, then VK's error `code` (VkErrorAfterHandling) or the HTTP
    // status `code` (HttpStatusAfterHandling) is answered, as VK does when it fails late.
    VkErrorAfterHandling,
    HttpStatusAfterHandling,
    EmptyPhotosList,     // upload: "photos_list":"" (or "[]" with code 1)
    TooLarge,            // upload: 413 Request Entity Too Large
    FewerPhotos,         // upload: one file fewer in photos_list than the request carried
    NeedCaptcha,         // token endpoint
    NeedValidation,      // token endpoint
    // VK ID's token endpoint ("oauth2"): {"error":message,"error_description":..} with the
    // status `code` (0: 200, as VK ID may answer a refusal).
    VKIDError,
    // VK ID's token endpoint: tokens as usual, but with a `state` other than the request's.
    VKIDWrongState,
};

// The bits of account.getAppPermissions's mask (VK's own).
namespace rights {
constexpr int kNotify = 1, kFriends = 2, kPhotos = 4, kAudio = 8, kVideo = 16, kMessages = 4096,
              kWall = 8192, kOffline = 65536, kGroups = 262144;
// What a token has unless told otherwise: all the older flow asks for.
constexpr int kAll =
    kNotify | kFriends | kPhotos | kAudio | kVideo | kMessages | kWall | kOffline | kGroups;
}  // namespace rights

struct Failure {
    FailureKind kind = FailureKind::VkError;
    int code = 0;         // VK error code, HTTP status
    std::string message;  // VK error message, redirect target
    int delayMs = 0;
};

struct WallPost {
    int64_t postId = 0;
    int64_t date = 0;  // Unix time it was made
    int64_t communityId = 0;
    bool fromGroup = false;
    bool sign = false;
    std::string message;
    std::string attachments;
    std::string guid;
    int64_t sent = 0;         // when its wall.post came: VK keeps a guid for an hour from then
    bool postponed = false;   // waits for its time (date) in the postponed posts
    int64_t postponedId = 0;  // published from a postponed post: that post's id
};

// A community the user manages, as groups.get lists it.
struct ManagedCommunity {
    int64_t id = 0;
    std::string name;
    std::string screenName;
    std::string role = "admin";  // "admin", "editor" or "moderator"
    // photo_50; empty: an avatar the stand-in serves itself over HTTPS (/avatar/<id>.png).
    std::string avatarUrl;
};

class Standin {
public:
    struct Config {
        std::string folder;  // where the certificate is written
        int httpsPort = 0;   // 0: any free port
        int httpPort = 0;
        std::string token = "vk1.a.standin-token";  // accepted from the start
        std::string login = "user@example.org";
        std::string password = "secret";
        std::string updateFile = "400\r\n";  // the maker's update description
    };

    explicit Standin(Config config);
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();

    int HttpsPort() const;
    int HttpPort() const;
    std::string HttpsHost() const;  // "127.0.0.1:<port>"
    std::string HttpHost() const;
    std::string CertFile() const;  // PEM of this run's certificate

    // The next `times` requests to `endpoint` fail. Endpoints: API method names
    // ("wall.post"), "upload", "token", "oauth2" (VK ID's token endpoint), "authorize",
    // "updates".
    void FailNext(const std::string& endpoint, Failure failure, int times = 1);
    // Every failure asked for and not yet given is dropped.
    void ClearFailures();
    // A community that VK knows; "club<id>" always resolves as well.
    void AddCommunity(int64_t id, const std::string& screenName, bool hasAlbum = true);
    void SetUpdateFile(const std::string& content);
    // Every API and upload answer comes this much later (a slow network).
    void SetAnswerDelay(int ms);
    // The time new posts are dated with (Unix time); 0: the system clock.
    void SetTime(int64_t unixSeconds);
    // VK ID sign-in: access tokens given from now on live this long (VK: an hour); every
    // one given so far runs out at once; refresh tokens given so far are refused.
    void SetAccessTokenLifetime(int seconds);
    void ExpireAccessTokens();
    void RevokeRefreshTokens();

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(const std::string& path) const;
    void ClearRequests();
    std::vector<WallPost> Wall(int64_t communityId) const;
    // The community's postponed posts, as VK keeps them until their time.
    std::vector<WallPost> Postponed(int64_t communityId);
    // VK's pace: more API calls than this in any second (arrival times) answer error 6, as
    // VK does for one user; 0 (the default) takes any number.
    void SetCallsPerSecond(int calls);
    int TooManyRequestsAnswered() const;
    // How many postponed posts a community may have (VK: about 150).
    void SetPostponedLimit(int limit);
    // Whether a post VK published from a postponed one names it (postponed_id); VK's schema
    // does not promise the field.
    void SetPostponedIdShown(bool shown);
    // Someone else's post on the community's wall, dated now: the wall's pages shift.
    int64_t AddOthersPost(int64_t communityId, const std::string& message,
                          const std::string& attachments = {});
    void DeleteWallPostInVK(int64_t communityId, int64_t postId);
    // An administrator changes a published post's text in VK's own interface.
    void EditWallPostInVK(int64_t communityId, int64_t postId, const std::string& message);
    // A postponed post another administrator made, due at `date` (Unix time), without a guid.
    int64_t AddOthersPostponed(int64_t communityId, const std::string& message, int64_t date);
    // What an administrator does in VK's own interface while the program is closed.
    void EditPostponedInVK(int64_t communityId, int64_t postId, const std::string& message,
                           int64_t date);
    void DeletePostponedInVK(int64_t communityId, int64_t postId);
    int UploadCount() const;
    std::string WallsPage() const;

    // The rights VK granted a token (account.getAppPermissions's mask); an empty token: every
    // token without rights of its own, those given later among them (rights::kAll until
    // told). Without `wall` wall.post, wall.edit and wall.delete answer error 15; without
    // `photos` photos.getUploadServer and photos.save do; VK ID's `scope` names what is left.
    void SetGrantedRights(int mask, const std::string& token = {});
    // What groups.get lists for a token (filter picks the roles); an empty token: every token
    // without a list of its own. Until told: 123 (administrator) and 456 (editor).
    void SetManagedCommunities(std::vector<ManagedCommunity> communities,
                               const std::string& token = {});
    // The user users.get names for a token (1234 until told).
    void SetUserOf(const std::string& token, int64_t userId);
    // /avatar/<id>.png answers this many bytes (a PNG padded with zeros); 0: a small one.
    void SetAvatarSize(int bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vkstandin
