#include "standin.h"

#include "certificate.h"

#include <httplib.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace vkstandin {
namespace {

// An HTTP date (RFC 7231's IMF-fixdate): "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(int64_t unixSeconds) {
    // Example: 784111777 gives tm_wday 0, tm_mon 10 and tm_year 94, so the text starts "Sun, 06
    // Nov 1994". The tables must keep this order, since gmtime_r counts weekdays from Sunday and
    // months from zero.
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    // gmtime_r fills the caller's own struct. Plain gmtime returns a shared buffer, which server
    // threads dating their answers at the same moment could overwrite for each other.
    gmtime_r(&time, &utc);
    // The names by hand: the process's locale (a test's Qt sets it) must not change them.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

}  // namespace

namespace {

// A community's only album has the id kAlbumBase plus the community's id: community 123 has album
// 281940123. GetAlbums, GetUploadServer and PostJson each derive it again instead of storing it,
// so they must keep to the same sum.
constexpr int64_t kAlbumBase = 281940000;

// Returns the text as a JSON string with its quotes. With escapeSlashes a slash becomes "\/",
// which the avatar and upload addresses use, so a client has to decode the JSON properly before it
// can use them.
std::string JsonString(const std::string& text, bool escapeSlashes = false) {
    std::string out = "\"";
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged. As
    // signed chars they would be negative and fall into the control character branch below.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '/':
                out += escapeSlashes ? "\\/" : "/";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

// Makes text fit for an element's content or a double-quoted attribute; a single quote passes as
// it is. Line breaks become <br>, so a post's text keeps its lines on the walls page.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Builds the error object that API methods answer with. It sets no HTTP status, so a VK error
// normally travels in an ordinary 200 answer and the client has to look into the body to notice
// it.
std::string ErrorObject(int code, const std::string& message, const std::string& method) {
    return "{\"error\":{\"error_code\":" + std::to_string(code) +
           ",\"error_msg\":" + JsonString(message) +
           ",\"request_params\":[{\"key\":\"method\",\"value\":" + JsonString(method) +
           "},{\"key\":\"oauth\",\"value\":\"1\"}]}}";
}

// VK's error 100 about a parameter.
std::string InvalidParameter(const std::string& what, const std::string& method) {
    return ErrorObject(100, "One of the parameters specified was missing or invalid: " + what,
                       method);
}

// Succeeds only when the whole text is a number. Empty text leaves value untouched, which lets
// callers preset a default and ignore the result. Other bad text does change value even though the
// result is false: "12abc" leaves 12 and "abc" leaves 0.
bool ParseInt(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// API versions compare part by part: 5.199 is newer than 5.81.
bool VersionBelow(const std::string& version, int64_t major, int64_t minor) {
    // Example against 5.81: "5.199" gives 5 and 199, and 199 is not less than 81, so it is
    // accepted, though as a decimal fraction it would be smaller. "6" has no dot and counts as
    // 6.0. A version that cannot be parsed counts as too old.
    const size_t dot = version.find('.');
    int64_t gotMajor = 0, gotMinor = 0;
    if (!ParseInt(version.substr(0, dot), gotMajor)) return true;
    if (dot != std::string::npos && !ParseInt(version.substr(dot + 1), gotMinor)) return true;
    return gotMajor < major || (gotMajor == major && gotMinor < minor);
}

// PKCE's S256: the SHA-256 of the verifier in base64url without padding.
std::string Base64UrlSha256(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    int bits = 0, buffer = 0;
    // Bytes are shifted in eight bits at a time and taken out six at a time from the top. The 32
    // bytes of the digest are 256 bits: 42 characters use 252 of them.
    for (unsigned char byte : digest) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 63];
        }
    }
    // The four bits left over are moved to the top of a last group of six, which makes 43
    // characters in all.
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
    return out;
}

}  // namespace

// A parameter that was not sent and one sent empty both give an empty string. Search params
// directly where the difference matters.
std::string RecordedRequest::Param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// Everything both servers and the Standin methods share. Handlers run on the servers' threads
// while a test calls Standin from its own, so the data below the mutex is touched only with the
// lock held.
struct Standin::State {
    Config config;
    SelfSignedCertificate certificate;
    std::unique_ptr<httplib::SSLServer> https;
    std::unique_ptr<httplib::Server> http;
    std::thread httpsThread, httpThread;
    int httpsPort = 0, httpPort = 0;

    // The mutex is not recursive: a method that locks it must not be called by one that already
    // holds it. The names do not tell the two kinds apart: TakeFailureLocked takes the lock
    // itself, while ExpireAccessTokensLocked expects the caller to hold it.
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    // One queue per endpoint, used up from the front. The key is an API method's name, such as
    // "wall.post", or one of "upload", "token", "oauth2", "authorize" and "updates".
    std::map<std::string, std::vector<Failure>> failures;
    std::map<std::string, int64_t> tokens;  // access token -> when it runs out (0: never)
    // VK ID: codes given at the authorization page, and refresh tokens (-> their device).
    struct IssuedCode {
        // What the exchange of the code must present again. The challenge is compared with the
        // hash of the verifier, the other three as plain text.
        std::string challenge, redirect, clientId, deviceId;
    };
    std::map<std::string, IssuedCode> codes;
    std::map<std::string, std::string> refreshTokens;
    int accessLifetime = 3600;
    // One counter numbers access tokens, refresh tokens, codes and devices alike, so a number is
    // not given out twice within a kind.
    int issued = 0;
    std::map<int64_t, std::string> screenNames;
    std::map<std::string, std::vector<ManagedCommunity>> managed;  // "" for every token
    std::map<std::string, int64_t> userOf;
    int avatarBytes = 0;
    std::set<int64_t> withoutAlbum;
    // Each wall is kept with the oldest post first. PublishPostponed's search relies on the order
    // by date, and WallGet and WallsPage walk the list backwards to show the newest first.
    std::map<int64_t, std::vector<WallPost>> walls;
    std::map<int64_t, std::vector<WallPost>> postponed;  // not published yet, by their time
    // Published and postponed posts of a community draw from the same sequence, so an id names at
    // most one post across its two lists.
    std::map<int64_t, int64_t> nextPostId;
    int postponedLimit = 150;
    int callsPerSecond = 0;  // VK's pace for the user's API calls; 0: any
    // Times of the calls in the last second, oldest first, including those that were refused.
    std::deque<std::chrono::steady_clock::time_point> recentCalls;
    int tooManyAnswered = 0;
    bool showPostponedId = true;  // VK's schema does not promise postponed_id
    // Photos uploaded but not saved yet. SavePhoto removes a token when it turns the upload into a
    // photo.
    std::map<std::string, std::pair<int64_t, int64_t>> uploads;  // photo token -> (group, album)
    // Kept in the form an attachment uses after the word "photo", such as "-123_457239017", so
    // AttachmentsValid can look up the rest of the item directly.
    std::set<std::string> savedPhotos;                           // "-group_id"
    int64_t nextPhotoId = 457239017;
    int uploadCount = 0;
    int answerDelayMs = 0;
    int64_t fixedTime = 0;
    int64_t clockOffset = 0;  // /control/clock: VK's clock this far from the machine's
    // Keyed by the address of the server's own request object. A copy of the request has another
    // address and would not be found here.
    std::map<const httplib::Request*, size_t> recordOf;  // a request being handled -> its record
    std::map<std::string, int> grantedRights;  // token -> account.getAppPermissions's mask
    int defaultRights = rights::kAll;

    std::string ApiHost() const { return "127.0.0.1:" + std::to_string(httpsPort); }

    // Takes the next failure off the endpoint's queue; the caller holds the lock. A failure of
    // kind None uses up its place but returns false, so queueing None and then VkError lets the
    // first call through and fails the second.
    bool TakeFailure(const std::string& endpoint, Failure& failure) {
        auto it = failures.find(endpoint);
        if (it == failures.end() || it->second.empty()) return false;
        failure = it->second.front();
        it->second.erase(it->second.begin());
        return failure.kind != FailureKind::None;
    }

    // Failures are taken under the lock and acted on outside it, so a slow answer does not
    // hold up other requests.
    bool TakeFailureLocked(const std::string& endpoint, Failure& failure) {
        std::lock_guard lock(mutex);
        return TakeFailure(endpoint, failure);
    }

    // Called before routing, with the lock held, so requests for unknown paths are recorded too.
    // The body has not been read at that point: RecordForm and Upload fill in its size and
    // contents later.
    void Record(const httplib::Request& req, bool isHttps) {
        RecordedRequest r;
        r.https = isHttps;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        r.bodySize = req.body.size();
        r.at = std::chrono::steady_clock::now();
        // The record's index is kept rather than a pointer to it, because requests may move its
        // elements when it grows.
        recordOf[&req] = requests.size();
        requests.push_back(std::move(r));
    }

    // The parameters of a form body, read by the handler: noted on the request's record.
    void RecordForm(const httplib::Request& req, const httplib::Params& form, size_t bodySize) {
        std::lock_guard lock(mutex);
        const auto it = recordOf.find(&req);
        // After ClearRequests the stored index can lie beyond the end of the list.
        if (it == recordOf.end() || it->second >= requests.size()) return;
        RecordedRequest& r = requests[it->second];
        for (const auto& [k, v] : form) r.params.emplace(k, v);
        r.bodySize = bodySize;
        r.formBody = true;
    }

    void DelayAnswer() {
        int delay = 0;
        {
            // The delay is copied under the lock and slept outside it. Sleeping with the lock held
            // would make other requests wait in line instead of each being late by the same time.
            std::lock_guard lock(mutex);
            delay = answerDelayMs;
        }
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }

    // The answer announces 1000 bytes, but its provider fails before sending one. The client gets
    // headers and then a broken connection, so it cannot tell whether the call was carried out.
    static void DropAnswer(httplib::Response& res) {
        res.body.clear();  // a body would be sent instead of the failing provider
        res.set_content_provider(1000, "application/json",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
    }

    // Applies a failure that does not depend on the endpoint; true when the answer is made.
    static bool ApplyTransportFailure(const Failure& f, httplib::Response& res) {
        switch (f.kind) {
            case FailureKind::HttpStatus:
                res.status = f.code;
                res.set_content(f.code == 413 ? "Request Entity Too Large" : "error", "text/plain");
                return true;
            case FailureKind::TooLarge:
                res.status = 413;
                res.set_content("<html><body>413 Request Entity Too Large</body></html>",
                                "text/html");
                return true;
            case FailureKind::Redirect:
                res.status = 302;
                res.set_header("Location",
                               f.message.empty() ? "https://127.0.0.1/elsewhere" : f.message);
                return true;
            case FailureKind::RedirectNoLocation:
                res.status = 302;
                return true;
            case FailureKind::Timeout:
                std::this_thread::sleep_for(std::chrono::milliseconds(f.delayMs));
                return false;  // then answers as usual, too late
            case FailureKind::Drop:
                DropAnswer(res);
                return true;
            default:
                return false;
        }
    }

    // Whether this call is one too many in the last second (VK answers error 6 then).
    bool OverPace() {
        // A sliding window of one second. With callsPerSecond at 3, three calls within a second
        // pass and the fourth makes the size 4 and is refused.
        std::lock_guard lock(mutex);
        if (callsPerSecond <= 0) return false;
        const auto now = std::chrono::steady_clock::now();
        while (!recentCalls.empty() && now - recentCalls.front() >= std::chrono::seconds(1))
            recentCalls.pop_front();
        // The call is counted before it is judged, so refused calls fill the window too. A client
        // that keeps retrying without a pause goes on being refused.
        recentCalls.push_back(now);
        if (int(recentCalls.size()) <= callsPerSecond) return false;
        ++tooManyAnswered;
        return true;
    }

    // The order of the steps matters. A call over the pace is refused first and uses up no queued
    // failure. Failures that replace the answer come before ApiAnswer, so nothing is changed, and
    // the "AfterHandling" kinds come after it, so a post is really on the wall although the client
    // sees an error.
    void Api(const std::string& name, const httplib::Request& req, httplib::Response& res) {
        if (OverPace()) {
            res.set_content(ErrorObject(6, "Too many requests per second", name),
                            "application/json; charset=utf-8");
            return;
        }
        DelayAnswer();
        Failure failure;
        const bool failing = TakeFailureLocked(name, failure);
        if (failing) {
            if (failure.kind == FailureKind::VkError) {
                res.set_content(ErrorObject(failure.code, failure.message, name),
                                "application/json; charset=utf-8");
                return;
            }
            // A Timeout returns false here, so after the sleep the call is still carried out and
            // answered.
            if (ApplyTransportFailure(failure, res)) return;
        }
        // From here on the call has had its effect. The branches below only replace the answer
        // that ApiAnswer made.
        ApiAnswer(name, req, res);
        if (!failing) return;
        // Carried out, but the client never hears of it, or hears of a failure.
        if (failure.kind == FailureKind::DropAfterHandling) DropAnswer(res);
        if (failure.kind == FailureKind::VkErrorAfterHandling)
            res.set_content(ErrorObject(failure.code, failure.message, name),
                            "application/json; charset=utf-8");
        if (failure.kind == FailureKind::HttpStatusAfterHandling) {
            res.status = failure.code;
            res.set_content("server error", "text/plain");
        }
    }

    // Checks the version, the token, its expiry and its rights, in that order, before looking at
    // the method's name; an unknown method with a bad token therefore gets error 5 and not 3. The
    // lock is held to the end, so each call sees and changes the data as one step, and the methods
    // it calls must not lock again.
    void ApiAnswer(const std::string& name, const httplib::Request& req, httplib::Response& res) {
        auto send = [&](const std::string& json) {
            res.set_content(json, "application/json; charset=utf-8");
        };
        std::lock_guard lock(mutex);
        const std::string version = req.get_param_value("v");
        if (version.empty()) {
            send(ErrorObject(8, "Invalid request: v (version) is required", name));
            return;
        }
        if (VersionBelow(version, 5, 81)) {
            send(ErrorObject(8,
                             "Invalid request: versions below 5.81 are deprecated. Version param "
                             "should be passed as \"v\". Current version is v5.199",
                             name));
            return;
        }
        const auto token = tokens.find(req.get_param_value("access_token"));
        if (token == tokens.end()) {
            send(ErrorObject(5, "User authorization failed: invalid access_token (4).", name));
            return;
        }
        // A token whose time equals Now() has already run out. ExpireAccessTokensLocked relies on
        // this when it sets the time to the present second.
        if (token->second != 0 && token->second <= Now()) {
            send(ErrorObject(5, "User authorization failed: access_token has expired.", name));
            return;
        }
        if (RefusedForRights(name, token->first, send)) return;
        if (name == "account.getAppPermissions") return AppPermissions(token->first, send);
        if (name == "stats.trackVisitor") return send("{\"response\":1}");
        if (name == "groups.getById") return GroupsGetById(req, send);
        if (name == "groups.get") return GroupsGet(req, token->first, send);
        if (name == "users.get") return UsersGet(token->first, send);
        if (name == "photos.getAlbums") return GetAlbums(req, send);
        if (name == "photos.getUploadServer") return GetUploadServer(req, send);
        if (name == "photos.save") return SavePhoto(req, send);
        // Posts that came due since the last call move to the wall first, so the wall methods
        // below see both lists as they should stand at Now(). The methods above do not read the
        // walls.
        PublishDuePostponed();
        if (name == "wall.post") return WallPostMethod(req, send);
        if (name == "wall.get") return WallGet(req, send);
        if (name == "wall.getById") return WallGetById(req, send);
        if (name == "wall.edit") return WallEdit(req, send);
        if (name == "wall.delete") return WallDelete(req, send);
        send(ErrorObject(3, "Unknown method passed", name));
    }

    template <typename Send>
    void GroupsGetById(const httplib::Request& req, Send send) {
        // The parameter may be a number, a known screen name or "club" with a number. Any positive
        // id is answered, including that of a community nobody added, which then gets a made-up
        // name and the screen name "club77" for id 77.
        const std::string wanted = req.get_param_value("group_id");
        int64_t id = 0;
        if (!ParseInt(wanted, id)) {
            // A failed ParseInt may leave the leading digits of a screen name in id. Without this
            // reset, a name such as "24news" would be taken for community 24.
            id = 0;
            for (const auto& [known, name] : screenNames) {
                if (name == wanted) id = known;
            }
            // A registered screen name wins over the "club" form. For "club77" the text after the
            // fourth character gives 77.
            if (id == 0 && wanted.rfind("club", 0) == 0) ParseInt(wanted.substr(4), id);
        }
        if (id <= 0) {
            send(InvalidParameter("group_id is undefined", "groups.getById"));
            return;
        }
        const std::string screen =
            screenNames.count(id) ? screenNames[id] : "club" + std::to_string(id);
        // The name a user's list gives the community, as VK names it the same everywhere.
        std::string name = "Community " + std::to_string(id);
        for (const auto& [token, list] : managed)
            for (const ManagedCommunity& community : list)
                if (community.id == id && !community.name.empty()) name = community.name;
        send("{\"response\":{\"groups\":[{\"id\":" + std::to_string(id) +
             ",\"name\":" + JsonString(name) + ",\"screen_name\":" +
             JsonString(screen) + ",\"is_closed\":0,\"type\":\"page\"}],\"profiles\":[]}}");
    }

    template <typename Send>
    void GroupsGet(const httplib::Request& req, const std::string& token, Send send) {
        // VK's filters: admin lists administrators' communities, editor those of
        // administrators and editors, moderator all three.
        const std::string filter = "," + req.get_param_value("filter") + ",";
        // The filter is wrapped in commas so that only whole words match: "admin,editor" becomes
        // ",admin,editor,". Filter "editor" lists administrators' and editors' communities but
        // leaves moderators' out. Without a filter the text is ",," and no role matches.
        auto wanted = [&](const std::string& role) {
            auto has = [&](const char* name) {
                return filter.find(std::string(",") + name + ",") != std::string::npos;
            };
            if (role == "admin") return has("admin") || has("editor") || has("moderator");
            if (role == "editor") return has("editor") || has("moderator");
            return has("moderator");
        };
        const auto own = managed.find(token);
        // A token with a list of its own uses only that one, even if it is empty. Other tokens get
        // the list stored under the empty string.
        const std::vector<ManagedCommunity>& all =
            own != managed.end() ? own->second : managed[std::string()];
        const bool extended = req.get_param_value("extended") == "1";
        std::string items;
        int count = 0;
        for (const ManagedCommunity& community : all) {
            if (!wanted(community.role)) continue;
            if (!items.empty()) items += ',';
            ++count;
            // Without extended=1 the items are bare ids, as in [123,456], not objects.
            if (!extended) {
                items += std::to_string(community.id);
                continue;
            }
            const std::string avatar =
                community.avatarUrl.empty()
                    ? "https://" + ApiHost() + "/avatar/" + std::to_string(community.id) + ".png"
                    : community.avatarUrl;
            // The role becomes a level: admin 3, editor 2, anything else 1.
            items += "{\"id\":" + std::to_string(community.id) +
                     ",\"name\":" + JsonString(community.name) +
                     ",\"screen_name\":" + JsonString(community.screenName) +
                     ",\"is_closed\":0,\"type\":\"page\",\"is_admin\":1,\"admin_level\":" +
                     (community.role == "admin"    ? "3"
                      : community.role == "editor" ? "2"
                                                   : "1") +
                     ",\"photo_50\":" + JsonString(avatar, true) + "}";
        }
        send("{\"response\":{\"count\":" + std::to_string(count) + ",\"items\":[" + items + "]}}");
    }

    template <typename Send>
    void UsersGet(const std::string& token, Send send) {
        const auto it = userOf.find(token);
        // The default 1234 is the user id that the token endpoints report, so the two agree unless
        // SetUserOf gives the token another user.
        const int64_t id = it != userOf.end() ? it->second : 1234;
        send("{\"response\":[{\"id\":" + std::to_string(id) +
             ",\"first_name\":\"Анна\",\"last_name\":\"Смирнова\",\"can_access_closed\":true,"
             "\"is_closed\":false}]}");
    }

    // A picture (a valid PNG), padded to the size asked for.
    std::string Avatar(int64_t id) const;

    template <typename Send>
    void GetAlbums(const httplib::Request& req, Send send) {
        // Communities have negative owner ids. A missing owner_id leaves 0 and gets an empty list,
        // as do users and the communities in withoutAlbum.
        int64_t owner = 0;
        ParseInt(req.get_param_value("owner_id"), owner);
        if (owner >= 0 || withoutAlbum.count(-owner)) {
            send("{\"response\":{\"count\":0,\"items\":[]}}");
            return;
        }
        // Subtracting the negative owner adds the community's id: owner -123 gives 281940000 +
        // 123.
        const int64_t album = kAlbumBase - owner;
        send("{\"response\":{\"count\":1,\"items\":[{\"id\":" + std::to_string(album) +
             ",\"owner_id\":" + std::to_string(owner) +
             ",\"title\":\"Основной альбом\",\"size\":12,\"thumb_id\":457239018,"
             "\"created\":1600000000,\"updated\":1600000000,\"can_upload\":1}]}}");
    }

    // Computed from the two ids, so it need not be stored between the upload and photos.save.
    // Group 123 with album 281940123 gives (974037 + 281940123) % 1000003 = 913314, that is
    // "h913314".
    static std::string HashFor(int64_t group, int64_t album) {
        return "h" + std::to_string((group * 7919 + album) % 1000003);
    }

    template <typename Send>
    void GetUploadServer(const httplib::Request& req, Send send) {
        int64_t group = 0, album = 0;
        // Only the album that GetAlbums derives for this very group is accepted. The address
        // carries both ids, because Upload receives no other sign of where the photo belongs.
        if (!ParseInt(req.get_param_value("group_id"), group) ||
            !ParseInt(req.get_param_value("album_id"), album) || album != kAlbumBase + group) {
            send(ErrorObject(114, "Invalid album id", "photos.getUploadServer"));
            return;
        }
        const std::string url = "https://" + ApiHost() +
                                "/upload.php?act=do_add&mid=1&aid=" + std::to_string(album) +
                                "&gid=" + std::to_string(group) + "&hash=" + HashFor(group, album);
        send("{\"response\":{\"album_id\":" + std::to_string(album) + ",\"upload_url\":" +
             JsonString(url, true) + ",\"user_id\":1,\"group_id\":" + std::to_string(group) + "}}");
    }

    // Accepts the files and remembers a token for each one. Nothing becomes a photo until
    // photos.save returns the tokens with the same group, album and hash.
    void Upload(const httplib::Request& req, httplib::Response& res) {
        DelayAnswer();
        Failure failure;
        const bool failing = TakeFailureLocked("upload", failure);
        if (failing && failure.kind == FailureKind::VkError) {
            res.set_content(ErrorObject(failure.code, failure.message, "photos.upload"),
                            "application/json; charset=utf-8");
            return;
        }
        if (failing && ApplyTransportFailure(failure, res)) return;
        std::lock_guard lock(mutex);
        // The body is read only now: note its file part on the recorded request.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            // The search runs from the newest record back and stops at the first one with this
            // path.
            if (it->path != req.path) continue;
            for (const auto& [field, file] : req.files) {
                if (file.filename.empty()) continue;
                // Only the first named file part fills these fields; fileNames lists the file1,
                // file2 and further parts in order.
                if (it->fileField.empty()) {
                    it->fileField = field;
                    it->fileName = file.filename;
                    it->fileContentType = file.content_type;
                }
            }
            for (int n = 1; req.has_file("file" + std::to_string(n)); ++n)
                it->fileNames.push_back(req.get_file_value("file" + std::to_string(n)).filename);
            it->bodySize = req.body.size();
            break;
        }
        int64_t group = 0, album = 0;
        ParseInt(req.get_param_value("gid"), group);
        ParseInt(req.get_param_value("aid"), album);
        const std::string hash = HashFor(group, album);
        std::string photosList;
        if (failing && failure.kind == FailureKind::EmptyPhotosList) {
            // Two forms of an upload that yielded no photos: code 1 gives an empty JSON array, any
            // other code an empty string.
            photosList = failure.code == 1 ? "[]" : "";
        } else {
            // Up to five files, "file1" ... "file5", one entry each in the list; the first
            // empty or missing part ends them. FewerPhotos leaves the last file out.
            std::vector<std::string> entries;
            // Example: with file1 and file2 present and file3 missing, the loop stops at 3 and two
            // entries result. A file4 sent along would not be looked at.
            for (int n = 1; n <= 5; ++n) {
                const std::string field = "file" + std::to_string(n);
                if (!req.has_file(field) || req.get_file_value(field).content.empty()) break;
                // The running count is also the end of the token, so the token differs from file
                // to file.
                ++uploadCount;
                const std::string token = "e9f2eba7" + std::to_string(uploadCount);
                uploads[token] = {group, album};
                entries.push_back(
                    "{\"photo\":\"" + token +
                    ":y\",\"sizes\":[[\"s\",\"123456852\",\"e65f\",\"Br4ir9YAvO8\",75,"
                    "41]],\"kid\":\"569c\"}");
            }
            // The file left out of the list was still received: it stays in uploads and in
            // uploadCount, and only its entry is withheld from the client.
            if (failing && failure.kind == FailureKind::FewerPhotos && !entries.empty())
                entries.pop_back();
            if (!entries.empty()) {
                photosList = "[";
                for (size_t i = 0; i < entries.size(); ++i)
                    photosList += (i == 0 ? "" : ",") + entries[i];
                photosList += "]";
            }
        }
        // photos_list is JSON text inside a JSON string, so its quotes are escaped here. The
        // client decodes the outer answer once and passes the inner text on unchanged to
        // photos.save.
        res.set_content("{\"server\":123456,\"photos_list\":" + JsonString(photosList) +
                            ",\"aid\":" + std::to_string(album) + ",\"hash\":" + JsonString(hash) +
                            "}",
                        "text/html; charset=utf-8");
    }

    // Turns uploaded tokens into photos with lasting ids. The server number and hash must be those
    // of the upload's answer for the same group and album.
    template <typename Send>
    void SavePhoto(const httplib::Request& req, Send send) {
        int64_t group = 0, album = 0;
        ParseInt(req.get_param_value("group_id"), group);
        ParseInt(req.get_param_value("album_id"), album);
        if (req.get_param_value("hash") != HashFor(group, album) ||
            req.get_param_value("server") != "123456") {
            send(ErrorObject(121, "Invalid hash", "photos.save"));
            return;
        }
        const std::string list = req.get_param_value("photos_list");
        // One photo per entry of the list, in its order.
        std::vector<std::string> tokens;
        // The marker being searched for is nine characters long, hence the 9. The token runs from
        // there to the next colon: "e9f2eba71:y" gives "e9f2eba71".
        for (size_t at = list.find("\"photo\":\""); at != std::string::npos;
             at = list.find("\"photo\":\"", at + 9)) {
            tokens.push_back(list.substr(at + 9, list.find(':', at + 9) - at - 9));
        }
        // Every token is checked before any is used up, so a refused call leaves the uploads as
        // they were and can be repeated.
        for (const std::string& token : tokens) {
            const auto upload = uploads.find(token);
            if (upload == uploads.end() || upload->second != std::make_pair(group, album)) {
                send(ErrorObject(129, "Invalid photo", "photos.save"));
                return;
            }
        }
        if (tokens.empty()) {
            send(ErrorObject(129, "Invalid photo", "photos.save"));
            return;
        }
        std::string photos;
        for (const std::string& token : tokens) {
            // A token works for one save. Sending the same list again gets error 129.
            uploads.erase(token);
            const int64_t id = nextPhotoId++;
            savedPhotos.insert("-" + std::to_string(group) + "_" + std::to_string(id));
            photos += std::string(photos.empty() ? "" : ",") +
                      "{\"album_id\":" + std::to_string(album) +
                      ",\"date\":1700000000,\"id\":" + std::to_string(id) + ",\"owner_id\":-" +
                      std::to_string(group) + ",\"sizes\":[],\"text\":\"\",\"has_tags\":false}";
        }
        send("{\"response\":[" + photos + "]}");
    }

    // The caller holds the lock. Tokens with time 0 never run out and stay valid, among them the
    // configured one and those issued by Token().
    void ExpireAccessTokensLocked() {
        for (auto& [token, expires] : tokens)
            if (expires != 0) expires = Now();
    }

    // A fixed time wins over everything, and clockOffset then has no effect. Expiry, publishing,
    // repeated guids and the Date header all use this clock, so a test can move them together.
    int64_t Now() const {
        return fixedTime != 0 ? fixedTime
                              : std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                        .count() +
                                    clockOffset;
    }

    // The first id in a community is 4521. Ids are not reused after a deletion.
    int64_t NextPostId(int64_t community) {
        auto it = nextPostId.find(community);
        if (it == nextPostId.end()) it = nextPostId.emplace(community, 4521).first;
        return it->second++;
    }

    // VK publishes a postponed post at its time, under a new id that keeps the old one.
    void PublishDuePostponed() {
        const int64_t now = Now();
        for (auto& [community, list] : postponed) {
            // Each list is gone through to its end, because postponed posts stand in the order
            // they were added and a due one may follow a later one.
            for (auto it = list.begin(); it != list.end();) {
                if (it->date > now) {
                    ++it;
                    continue;
                }
                PublishPostponed(community, it, it->date);
                // erase returns the iterator to the next post; the old one is no longer valid and
                // must not be advanced.
                it = list.erase(it);
            }
        }
    }

    // VK publishes a due post at its time, which the stand-in, doing it when next asked, may
    // have passed: the wall keeps its order by date. "Publish now" publishes it now.
    int64_t PublishPostponed(int64_t community, std::vector<WallPost>::iterator post,
                             int64_t date) {
        // Copies the post to the wall and leaves the postponed entry alone: the caller erases it
        // afterwards, since it is still being read here. If post 4521 is published when the next
        // id is 4522, the copy has postId 4522 and postponedId 4521. The guid and the sending time
        // go along, so a repeated wall.post is still recognised after publication.
        WallPost published = *post;
        published.postponed = false;
        // Zero makes PostJson leave postponed_id out.
        published.postponedId = showPostponedId ? post->postId : 0;
        published.postId = NextPostId(community);
        published.date = date;
        auto& wall = walls[community];
        // Finds the first post with a later date, so the new one goes before it and after those of
        // the same second.
        const auto at =
            std::upper_bound(wall.begin(), wall.end(), date,
                             [](int64_t when, const WallPost& other) { return when < other.date; });
        wall.insert(at, published);
        return published.postId;
    }

    // The attachment list is checked as VK does: photos must have been saved, and a post
    // carries at most ten photos and videos.
    bool AttachmentsValid(const std::string& attachments) const {
        std::stringstream list(attachments);
        std::string item;
        int media = 0;
        while (std::getline(list, item, ',')) {
            if (item.rfind("photo", 0) == 0 && !savedPhotos.count(item.substr(5))) return false;
            if (item.rfind("photo", 0) == 0 || item.rfind("video", 0) == 0) ++media;
        }
        return media <= 10;
    }

    // Walls here belong to communities, whose owner ids are negative, so zero and positive ids are
    // refused. On false the error has already been sent and the caller only has to return.
    template <typename Send>
    bool OwnerOf(const httplib::Request& req, const char* method, Send send, int64_t& owner) {
        if (!ParseInt(req.get_param_value("owner_id"), owner) || owner >= 0) {
            send(InvalidParameter("owner_id", method));
            return false;
        }
        return true;
    }

    // Has two uses: with a post_id it publishes a postponed post, otherwise it adds a new post to
    // the wall or to the postponed list. All refusals come before the post is stored, so a refused
    // call adds nothing and takes no id.
    template <typename Send>
    void WallPostMethod(const httplib::Request& req, Send send) {
        int64_t owner = 0;
        if (!OwnerOf(req, "wall.post", send, owner)) return;
        const int64_t community = -owner;
        // wall.post with the id of a postponed post publishes it at once.
        int64_t postId = 0;
        if (ParseInt(req.get_param_value("post_id"), postId)) {
            auto& list = postponed[community];
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->postId != postId) continue;
                // The post gets the present time, not the one it was planned for, and its text and
                // attachments stay as stored. The iterator remains valid until the erase, because
                // publishing changes only the wall.
                const int64_t id = PublishPostponed(community, it, Now());
                list.erase(it);
                send("{\"response\":{\"post_id\":" + std::to_string(id) + "}}");
                return;
            }
            send(InvalidParameter("post_id", "wall.post"));
            return;
        }
        const std::string attachments = req.get_param_value("attachments");
        const std::string message = req.get_param_value("message");
        if (!AttachmentsValid(attachments)) {
            send(InvalidParameter("attachments are invalid", "wall.post"));
            return;
        }
        if (message.empty() && attachments.empty()) {
            send(InvalidParameter("message is empty", "wall.post"));
            return;
        }
        int64_t publishDate = 0;
        const bool later = ParseInt(req.get_param_value("publish_date"), publishDate);
        // The present second is refused as well: PublishDuePostponed treats such a post as due
        // already.
        if (later && publishDate <= Now()) {
            send(InvalidParameter("publish_date should be in the future", "wall.post"));
            return;
        }
        // The reference stays valid although the lookups below may add keys, since std::map does
        // not move its elements.
        auto& target = later ? postponed[community] : walls[community];
        const std::string guid = req.get_param_value("guid");
        // A guid seen in the last 3600 seconds answers with the existing post and adds nothing, so
        // a client that lost the first answer can repeat the call. This stands before the limit
        // check, so repeating an accepted post does not fail because the list is full by now.
        if (!guid.empty()) {
            for (const auto* list : {&walls[community], &postponed[community]}) {
                for (const WallPost& post : *list) {
                    if (post.guid == guid && Now() - post.sent < 3600) {
                        send("{\"response\":{\"post_id\":" + std::to_string(post.postId) + "}}");
                        return;
                    }
                }
            }
        }
        // With the limit at 150, the 150th postponed post is accepted and the 151st refused. Posts
        // that go straight to the wall are not limited.
        if (later && int(target.size()) >= postponedLimit) {
            send(ErrorObject(214, "Access to adding post denied: too many postponed posts",
                             "wall.post"));
            return;
        }
        WallPost post;
        post.postId = NextPostId(community);
        post.date = later ? publishDate : Now();
        post.communityId = community;
        post.fromGroup = req.get_param_value("from_group") == "1";
        post.sign = req.get_param_value("signed") == "1";
        post.message = message;
        post.attachments = attachments;
        post.guid = guid;
        post.sent = Now();
        post.postponed = later;
        // Appending keeps the wall in order of date, because ApiAnswer has already published what
        // was due before now.
        target.push_back(post);
        send("{\"response\":{\"post_id\":" + std::to_string(post.postId) + "}}");
    }

    // Replaces the post's contents as a whole: a parameter left out empties the message or the
    // attachments or removes the signature. The checks come before the first change, so a refused
    // edit leaves the post as it was.
    template <typename Send>
    void WallEdit(const httplib::Request& req, Send send) {
        int64_t owner = 0, postId = 0;
        if (!OwnerOf(req, "wall.edit", send, owner)) return;
        ParseInt(req.get_param_value("post_id"), postId);
        for (auto* list : {&postponed[-owner], &walls[-owner]}) {
            for (WallPost& post : *list) {
                if (post.postId != postId) continue;
                const std::string attachments = req.get_param_value("attachments");
                if (!AttachmentsValid(attachments)) {
                    send(InvalidParameter("attachments are invalid", "wall.edit"));
                    return;
                }
                int64_t publishDate = 0;
                if (ParseInt(req.get_param_value("publish_date"), publishDate)) {
                    // Only a postponed post can be moved, and only to a later time than now. For a
                    // published post the date is ignored.
                    if (post.postponed && publishDate <= Now()) {
                        send(InvalidParameter("publish_date should be in the future", "wall.edit"));
                        return;
                    }
                    if (post.postponed) post.date = publishDate;
                }
                post.message = req.get_param_value("message");
                post.attachments = attachments;
                post.sign = req.get_param_value("signed") == "1";
                send("{\"response\":{\"post_id\":" + std::to_string(post.postId) + "}}");
                return;
            }
        }
        send(InvalidParameter("post_id", "wall.edit"));
    }

    template <typename Send>
    void WallDelete(const httplib::Request& req, Send send) {
        int64_t owner = 0, postId = 0;
        if (!OwnerOf(req, "wall.delete", send, owner)) return;
        ParseInt(req.get_param_value("post_id"), postId);
        // Postponed posts can be deleted too. The loop is left right after the erase, which
        // invalidates its iterator.
        for (auto* list : {&postponed[-owner], &walls[-owner]}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->postId != postId) continue;
                list->erase(it);
                send("{\"response\":1}");
                return;
            }
        }
        send(InvalidParameter("post_id", "wall.delete"));
    }

    std::string PostJson(const WallPost& post) const {
        // Posts store the community's positive id, while VK's JSON names a community as owner by
        // the negative one.
        const int64_t owner = -post.communityId;
        std::string attachments;
        std::stringstream list(post.attachments);
        std::string item;
        while (std::getline(list, item, ',')) {
            if (!attachments.empty()) attachments += ",";
            const size_t underscore = item.find('_');
            // For "photo-123_457239017" the underscore is at 9, so the owner is the four
            // characters from 5, "-123", and the id is what follows the underscore. Any other
            // item, a video included, is written as a link.
            if (item.rfind("photo", 0) == 0 && underscore != std::string::npos) {
                attachments +=
                    "{\"type\":\"photo\",\"photo\":{\"album_id\":" +
                    std::to_string(kAlbumBase - owner) + ",\"id\":" + item.substr(underscore + 1) +
                    ",\"owner_id\":" + item.substr(5, underscore - 5) + ",\"sizes\":[]}}";
            } else {
                attachments += "{\"type\":\"link\",\"link\":{\"url\":" + JsonString(item) +
                               ",\"title\":\"\"}}";
            }
        }
        std::string json =
            "{\"id\":" + std::to_string(post.postId) + ",\"owner_id\":" + std::to_string(owner) +
            ",\"from_id\":" + std::to_string(owner) + ",\"date\":" + std::to_string(post.date) +
            ",\"post_type\":" + (post.postponed ? "\"postpone\"" : "\"post\"") +
            ",\"text\":" + JsonString(post.message) + ",\"attachments\":[" + attachments +
            "],\"signer_id\":" + (post.sign ? "1" : "0");
        if (post.postponedId != 0) json += ",\"postponed_id\":" + std::to_string(post.postponedId);
        return json + "}";
    }

    // The latest posts first, as VK lists a wall; filter=postponed lists the postponed ones.
    template <typename Send>
    void WallGet(const httplib::Request& req, Send send) {
        // These defaults hold when count or offset is not sent. A page never has more than 100
        // posts.
        int64_t owner = 0, count = 20, offset = 0;
        if (!OwnerOf(req, "wall.get", send, owner)) return;
        ParseInt(req.get_param_value("count"), count);
        ParseInt(req.get_param_value("offset"), offset);
        const bool listPostponed = req.get_param_value("filter") == "postponed";
        const auto& wall = listPostponed ? postponed[-owner] : walls[-owner];
        std::string items;
        int64_t skipped = 0, listed = 0;
        for (auto it = wall.rbegin(); it != wall.rend() && listed < std::min<int64_t>(count, 100);
             ++it) {
            // Example: with five posts, offset 1 and count 2, the newest is skipped and the fourth
            // and third are listed.
            if (skipped++ < offset) continue;
            ++listed;
            if (!items.empty()) items += ",";
            items += PostJson(*it);
        }
        // count is the size of the whole list, not of this page, so a client can tell whether to
        // ask for more.
        send("{\"response\":{\"count\":" + std::to_string(wall.size()) + ",\"items\":[" + items +
             "]}}");
    }

    // posts=-123_4522,-456_88: those that exist, published or postponed.
    template <typename Send>
    void WallGetById(const httplib::Request& req, Send send) {
        std::stringstream list(req.get_param_value("posts"));
        std::string item, items;
        while (std::getline(list, item, ',')) {
            // "-123_4522" splits into owner -123 and post 4522. Malformed items and unknown posts
            // are left out without an error, so a client learns of a deletion by the post's
            // absence.
            const size_t underscore = item.find('_');
            int64_t owner = 0, postId = 0;
            if (underscore == std::string::npos || !ParseInt(item.substr(0, underscore), owner) ||
                !ParseInt(item.substr(underscore + 1), postId))
                continue;
            for (const auto* posts : {&walls[-owner], &postponed[-owner]}) {
                for (const WallPost& post : *posts) {
                    if (post.postId != postId) continue;
                    if (!items.empty()) items += ",";
                    items += PostJson(post);
                }
            }
        }
        send("{\"response\":{\"items\":[" + items + "]}}");
    }

    // The sign-in by login and password. A captcha or validation request is answered before the
    // credentials are looked at, and each success issues another token that never runs out.
    void Token(const httplib::Request& req, httplib::Response& res) {
        Failure failure;
        if (TakeFailureLocked("token", failure)) {
            if (failure.kind == FailureKind::NeedCaptcha) {
                res.status = 401;
                res.set_content(
                    "{\"error\":\"need_captcha\",\"captcha_sid\":\"239633676097\","
                    "\"captcha_img\":\"https:\\/\\/api.vk.com\\/captcha.php?sid=239633676097\"}",
                    "application/json");
                return;
            }
            if (failure.kind == FailureKind::NeedValidation) {
                res.status = 401;
                res.set_content(
                    "{\"error\":\"need_validation\",\"validation_type\":\"2fa_sms\","
                    "\"redirect_uri\":\"https:\\/\\/oauth.vk.com\\/security_check\","
                    "\"phone_mask\":\"+7 *** *** ** 12\"}",
                    "application/json");
                return;
            }
            if (ApplyTransportFailure(failure, res)) return;
        }
        std::lock_guard lock(mutex);
        if (req.get_param_value("grant_type") != "password" ||
            req.get_param_value("username") != config.login ||
            req.get_param_value("password") != config.password) {
            res.status = 401;
            res.set_content(
                "{\"error\":\"invalid_client\",\"error_type\":\"username_or_password_is_"
                "incorrect\","
                "\"error_description\":\"Username or password is incorrect\"}",
                "application/json");
            return;
        }
        const std::string token = "vk1.a.issued-" + std::to_string(++issued);
        tokens[token] = 0;
        res.set_content(
            "{\"access_token\":" + JsonString(token) + ",\"expires_in\":0,\"user_id\":1234}",
            "application/json");
    }

    // VK ID's token endpoint: a code (with its PKCE verifier) or a refresh token for a new
    // access token that lives accessLifetime seconds and a new refresh token (the old one is
    // used up).
    void OAuth2(const httplib::Request& req, httplib::Response& res) {
        // Here the server has already parsed the form into the request, so its own params are what
        // gets recorded.
        RecordForm(req, req.params, req.body.size());
        Failure failure;
        const bool failing = TakeFailureLocked("oauth2", failure);
        if (failing && (VKIDErrorAnswer(failure, res) || ApplyTransportFailure(failure, res)))
            return;
        // This failure does not stop the exchange. It goes through as usual, and only the state
        // sent back differs, "other-" being put before it, to see whether the client compares it.
        const bool wrongState = failing && failure.kind == FailureKind::VKIDWrongState;
        std::lock_guard lock(mutex);
        auto refuse = [&res](const std::string& error, const std::string& description) {
            res.status = 400;
            res.set_content("{\"error\":" + JsonString(error) +
                                ",\"error_description\":" + JsonString(description) + "}",
                            "application/json");
        };
        const std::string grant = req.get_param_value("grant_type");
        const std::string device = req.get_param_value("device_id");
        if (grant == "authorization_code") {
            const auto code = codes.find(req.get_param_value("code"));
            if (code == codes.end()) return refuse("invalid_grant", "code is invalid or used");
            // Copied, because the entry is erased on the next line while its fields are still
            // needed. Erasing before the checks makes the code good for one attempt: a wrong
            // verifier uses it up as well.
            const IssuedCode issuedCode = code->second;
            codes.erase(code);
            if (Base64UrlSha256(req.get_param_value("code_verifier")) != issuedCode.challenge)
                return refuse("invalid_grant", "code_verifier does not match");
            if (device != issuedCode.deviceId ||
                req.get_param_value("client_id") != issuedCode.clientId ||
                req.get_param_value("redirect_uri") != issuedCode.redirect)
                return refuse("invalid_request", "device_id, client_id or redirect_uri differ");
        } else if (grant == "refresh_token") {
            const auto refresh = refreshTokens.find(req.get_param_value("refresh_token"));
            // The refresh token belongs to the device it was issued to. A request with the wrong
            // device is refused without using the token up.
            if (refresh == refreshTokens.end() || refresh->second != device)
                return refuse("invalid_grant", "refresh token is invalid or expired");
            refreshTokens.erase(refresh);
        } else {
            return refuse("unsupported_grant_type", "grant_type is not supported");
        }
        // The pair shares a number: the access token takes the next one and the refresh token
        // repeats it.
        const std::string access = "vk2.a.vkid-" + std::to_string(++issued);
        const std::string refresh = "vk2.r.vkid-" + std::to_string(issued);
        tokens[access] = Now() + accessLifetime;
        refreshTokens[refresh] = device;
        res.set_content("{\"refresh_token\":" + JsonString(refresh) +
                            ",\"access_token\":" + JsonString(access) +
                            ",\"id_token\":\"standin.id.token\","
                            "\"token_type\":\"Bearer\",\"expires_in\":" +
                            std::to_string(accessLifetime) + ",\"user_id\":1234,\"state\":" +
                            JsonString(wrongState ? "other-" + req.get_param_value("state")
                                                  : req.get_param_value("state")) +
                            ",\"scope\":" + JsonString(ScopeOf(defaultRights)) + "}",
                        "application/json");
    }

    // Shows a page with an allow link and a deny link. Nothing is stored at this point: what
    // Decide needs travels in the query of the links.
    void Authorize(const httplib::Request& req, httplib::Response& res) {
        Failure failure;
        if (TakeFailureLocked("authorize", failure) && ApplyTransportFailure(failure, res)) return;
        std::lock_guard lock(mutex);
        const std::string redirect = req.get_param_value("redirect_uri");
        const std::string state = req.get_param_value("state");
        httplib::Params allow{{"redirect_uri", redirect}, {"state", state}};
        // VK ID asks for a code bound to the PKCE challenge instead of a token.
        if (req.get_param_value("response_type") == "code") {
            allow.emplace("response_type", "code");
            allow.emplace("code_challenge", req.get_param_value("code_challenge"));
            allow.emplace("code_challenge_method", req.get_param_value("code_challenge_method"));
            allow.emplace("client_id", req.get_param_value("client_id"));
        }
        // The query is percent-encoded first and HTML-escaped when put into the attribute. The
        // browser undoes the second step, so "&amp;" reaches Decide as a plain "&".
        const std::string query = httplib::detail::params_to_query_str(allow);
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>VK stand-in: sign in</title>"
            "</head><body><h1>VK stand-in</h1><p>Application " +
                HtmlEscape(req.get_param_value("client_id")) +
                " asks for access.</p><p><a id=\"allow\" href=\"/authorize/allow?" +
                HtmlEscape(query) + "\">Разрешить</a> <a id=\"deny\" href=\"/authorize/deny?" +
                HtmlEscape(query) + "\">Отмена</a></p></body></html>",
            "text/html; charset=utf-8");
    }

    // Sends the browser back to the application. The code flow puts its answer into the query, the
    // token flow into the fragment after "#", which a browser keeps to itself and does not send to
    // a server.
    void Decide(const httplib::Request& req, httplib::Response& res, bool allowed) {
        std::lock_guard lock(mutex);
        std::string target = req.get_param_value("redirect_uri");
        if (target.empty()) target = "https://" + ApiHost() + "/blank.html";
        const std::string state = req.get_param_value("state");
        if (req.get_param_value("response_type") == "code") {
            // A redirect address that has a query already is continued with "&".
            const char joiner = target.find('?') == std::string::npos ? '?' : '&';
            // Only the method "s256", in lower case, gets a code. Any other value is answered just
            // like a denial.
            if (allowed && req.get_param_value("code_challenge_method") == "s256") {
                const std::string code = "code-" + std::to_string(++issued);
                const std::string device = "device-" + std::to_string(issued);
                // The redirect is stored as it was sent, not with the default filled in above,
                // because OAuth2 compares it with the parameter of the later request.
                codes[code] = {req.get_param_value("code_challenge"),
                               req.get_param_value("redirect_uri"),
                               req.get_param_value("client_id"), device};
                // The std::string around the literal is needed: a char added to a bare literal
                // would move a pointer instead of joining text.
                target += joiner + std::string("code=") + code + "&state=" + state +
                          "&device_id=" + device + "&type=code_v2&expires_in=600";
            } else {
                target +=
                    joiner +
                    std::string("error=access_denied&error_description=User%20denied&state=") +
                    state;
            }
        } else if (allowed) {
            // The constructor registered this token without an end, so the API accepts it at once.
            target += "#access_token=" + config.token + "&expires_in=0&user_id=1234&state=" + state;
        } else {
            target +=
                "#error=access_denied&error_reason=user_denied&error_description=User%20denied%"
                "20your%20request&state=" +
                state;
        }
        res.status = 302;
        res.set_header("Location", target);
    }

    void Updates(httplib::Response& res) {
        Failure failure;
        if (TakeFailureLocked("updates", failure) && ApplyTransportFailure(failure, res)) return;
        std::lock_guard lock(mutex);
        res.set_content(config.updateFile, "text/plain; charset=utf-8");
    }

    // The caller holds the lock. The page shows the lists as they are and publishes nothing
    // itself, so a due post stays under "postponed" until something calls PublishDuePostponed.
    std::string WallsPage() const {
        std::string page =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>VK stand-in: walls</title>"
            "<style>body{font-family:sans-serif;margin:2em}article{border:1px solid #ccc;"
            "border-radius:6px;padding:.6em 1em;margin:.6em "
            "0}small{color:#777}</style></head><body>"
            "<h1>Walls</h1>";
        if (walls.empty() && postponed.empty()) page += "<p>Nothing was posted yet.</p>";
        for (const auto& [community, posts] : postponed) {
            // Looking a community up with [] leaves an empty list behind, which would otherwise
            // get a heading of its own.
            if (posts.empty()) continue;
            page += "<h2>Community " + std::to_string(community) + ": postponed</h2>";
            for (const WallPost& post : posts) {
                page += "<article><small>postponed post " + std::to_string(post.postId) + ", at " +
                        std::to_string(post.date) + "</small><p>" + HtmlEscape(post.message) +
                        "</p></article>";
            }
        }
        for (const auto& [community, posts] : walls) {
            page += "<h2>Community " + std::to_string(community) + "</h2>";
            for (auto it = posts.rbegin(); it != posts.rend(); ++it) {
                page += "<article><small>post " + std::to_string(it->postId) +
                        (it->fromGroup ? ", from the community" : ", from the user") +
                        (it->sign ? ", signed" : "") + "</small><p>" + HtmlEscape(it->message) +
                        "</p>";
                if (!it->attachments.empty()) {
                    page +=
                        "<p><small>attachments: " + HtmlEscape(it->attachments) + "</small></p>";
                }
                page += "</article>";
            }
        }
        return page + "</body></html>";
    }

    // Called once for each server with the same State. The two differ only in the isHttps mark on
    // their records.
    void Route(httplib::Server& server, bool isHttps) {
        server.set_pre_routing_handler(
            [this, isHttps](const httplib::Request& req, httplib::Response&) {
                std::lock_guard lock(mutex);
                Record(req, isHttps);
                // Unhandled lets the routing go on to the handlers below. The lock is released on
                // return, so they can take it again.
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // Every answer says the stand-in's time, as VK's do: its clock may differ from the
        // program's.
        server.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            int64_t now = 0;
            {
                // The handler has returned and released the lock by now, so taking it here cannot
                // block on this same request.
                std::lock_guard lock(mutex);
                now = Now();
            }
            res.set_header("Date", HttpDate(now));
        });
        server.Get(R"(/method/([A-Za-z.]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       Api(req.matches[1], req, res);
                   });
        // A form body of any length (VK takes long posts), read here rather than by the
        // server, whose own form reader stops at 8 KB.
        server.Post(R"(/method/([A-Za-z.]+))",
                    [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
                        std::string body;
                        reader([&body](const char* data, size_t length) {
                            body.append(data, length);
                            return true;
                        });
                        // The request is const, so the form's fields are added to a copy, next to
                        // those of the query. RecordForm must still get the first object, since
                        // the record is found by its address.
                        httplib::Request withForm = req;
                        httplib::detail::parse_query_text(body, withForm.params);
                        // Noted before Api runs, so the record is complete even when the answer is
                        // delayed or dropped.
                        RecordForm(req, withForm.params, body.size());
                        Api(req.matches[1], withForm, res);
                    });
        server.Post("/upload.php", [this](const httplib::Request& req, httplib::Response& res) {
            Upload(req, res);
        });
        server.Get("/token", [this](const httplib::Request& req, httplib::Response& res) {
            Token(req, res);
        });
        server.Post("/oauth2/auth", [this](const httplib::Request& req, httplib::Response& res) {
            OAuth2(req, res);
        });
        server.Get("/authorize", [this](const httplib::Request& req, httplib::Response& res) {
            Authorize(req, res);
        });
        server.Get("/authorize/allow", [this](const httplib::Request& req, httplib::Response& res) {
            Decide(req, res, true);
        });
        server.Get("/authorize/deny", [this](const httplib::Request& req, httplib::Response& res) {
            Decide(req, res, false);
        });
        server.Get("/blank.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!DOCTYPE html><html><body></body></html>", "text/html");
        });
        server.Get("/appupd/skedloupd.txt",
                   [this](const httplib::Request&, httplib::Response& res) { Updates(res); });
        server.Get("/walls", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(WallsPage(), "text/html; charset=utf-8");
        });
        // Faults on request, for trying the program by hand: /control/fail?endpoint=wall.post
        // &kind=vk|http|timeout|drop|lost|vk-after|http-after|fewer&code=10&times=1&ms=3000
        // [&message=...] (the -after kinds carry the call out, then answer the error),
        // /control/delay?ms=2000, /control/pace?calls=3.
        server.Get("/control/fail", [this](const httplib::Request& req, httplib::Response& res) {
            // Only the kinds in this table can be asked for by address; a test can queue others
            // through FailNext.
            static const std::map<std::string, FailureKind> kinds = {
                {"vk", FailureKind::VkError},
                {"http", FailureKind::HttpStatus},
                {"timeout", FailureKind::Timeout},
                {"drop", FailureKind::Drop},
                {"lost", FailureKind::DropAfterHandling},
                {"vk-after", FailureKind::VkErrorAfterHandling},
                {"http-after", FailureKind::HttpStatusAfterHandling},
                {"fewer", FailureKind::FewerPhotos}};
            const auto kind = kinds.find(req.get_param_value("kind"));
            // The presets apply to parameters that are not sent. With kind=vk, code=10 and
            // times=2, the endpoint's next two calls answer VK error 10 and the third works again.
            int64_t code = 0, times = 1, ms = 0;
            ParseInt(req.get_param_value("code"), code);
            ParseInt(req.get_param_value("times"), times);
            ParseInt(req.get_param_value("ms"), ms);
            const std::string endpoint = req.get_param_value("endpoint");
            if (kind == kinds.end() || endpoint.empty()) {
                res.status = 400;
                res.set_content("endpoint and kind (vk, http, timeout, drop, lost) are needed\n",
                                "text/plain");
                return;
            }
            const std::string message = req.has_param("message") ? req.get_param_value("message")
                                                                 : "Fault asked for by hand";
            std::lock_guard lock(mutex);
            // New failures go behind those already waiting for the endpoint.
            for (int64_t i = 0; i < times; ++i)
                failures[endpoint].push_back({kind->second, int(code), message, int(ms)});
            res.set_content("ok\n", "text/plain");
        });
        server.Get("/control/pace", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t calls = 0;
            ParseInt(req.get_param_value("calls"), calls);
            std::lock_guard lock(mutex);
            callsPerSecond = int(calls);
            // Calls made before the change do not count against the new pace.
            recentCalls.clear();
            res.set_content("ok\n", "text/plain");
        });
        // VK's clock runs `offset` seconds from the machine's (negative: behind), to try a
        // computer whose clock is not VK's.
        server.Get("/control/clock", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t offset = 0;
            ParseInt(req.get_param_value("offset"), offset);
            std::lock_guard lock(mutex);
            clockOffset = offset;
            res.set_content("ok\n", "text/plain");
        });
        // VK ID: every access token runs out now; every refresh token is refused from now on.
        server.Get("/control/expire-tokens",
                   [this](const httplib::Request&, httplib::Response& res) {
                       std::lock_guard lock(mutex);
                       ExpireAccessTokensLocked();
                       res.set_content("ok\n", "text/plain");
                   });
        server.Get("/control/revoke-refresh",
                   [this](const httplib::Request&, httplib::Response& res) {
                       std::lock_guard lock(mutex);
                       refreshTokens.clear();
                       res.set_content("ok\n", "text/plain");
                   });
        server.Get("/control/delay", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t ms = 0;
            ParseInt(req.get_param_value("ms"), ms);
            std::lock_guard lock(mutex);
            answerDelayMs = int(ms);
            res.set_content("ok\n", "text/plain");
        });
        RouteRights(server);
        server.Get(R"(/avatar/(\d+)\.png)",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       int64_t id = 0;
                       ParseInt(req.matches[1].str(), id);
                       std::lock_guard lock(mutex);
                       res.set_content(Avatar(id), "image/png");
                   });
        server.set_read_timeout(30);
        server.set_write_timeout(30);
    }

    // Rights per token (account.getAppPermissions).

    int RightsOf(const std::string& token) const {
        const auto it = grantedRights.find(token);
        return it == grantedRights.end() ? defaultRights : it->second;
    }

    // The right a method needs of the token, as far as the program calls it; 0: none.
    static int RightNeeded(const std::string& method) {
        if (method == "wall.post" || method == "wall.edit" || method == "wall.delete")
            return rights::kWall;
        if (method == "photos.getUploadServer" || method == "photos.save") return rights::kPhotos;
        if (method == "groups.get") return rights::kGroups;
        return 0;
    }

    // True means that error 15 has been sent and the caller must stop. RightNeeded returns one
    // right or 0, so a single common bit is enough to let the call through.
    template <typename Send>
    bool RefusedForRights(const std::string& method, const std::string& token, Send send) {
        const int needed = RightNeeded(method);
        if (needed == 0 || (RightsOf(token) & needed) != 0) return false;
        send(ErrorObject(15, "Access denied: no access to call this method", method));
        return true;
    }

    template <typename Send>
    void AppPermissions(const std::string& token, Send send) {
        send("{\"response\":" + std::to_string(RightsOf(token)) + "}");
    }

    // VK ID's `scope`: the rights of the mask among those the program asks for.
    static std::string ScopeOf(int mask) {
        std::string scope;
        for (const auto& [bit, name] :
             {std::pair{rights::kWall, "wall"}, std::pair{rights::kPhotos, "photos"},
              std::pair{rights::kGroups, "groups"}}) {
            if ((mask & bit) == 0) continue;
            if (!scope.empty()) scope += ' ';
            scope += name;
        }
        return scope;
    }

    // A refusal of VK ID's token endpoint as VK ID words it, at any status (200 among them).
    static bool VKIDErrorAnswer(const Failure& f, httplib::Response& res) {
        if (f.kind != FailureKind::VKIDError) return false;
        // Code 0 stands for status 200, where the client can tell the refusal only from the body.
        // For other kinds the function has already returned false, and the caller tries the
        // transport failures.
        res.status = f.code == 0 ? 200 : f.code;
        const std::string error = f.message.empty() ? "invalid_grant" : f.message;
        res.set_content("{\"error\":" + JsonString(error) +
                            ",\"error_description\":\"refused by the stand-in\"}",
                        "application/json");
        return true;
    }

    // /control/rights?mask=8196[&token=..]: the rights tokens have from now on.
    void RouteRights(httplib::Server& server) {
        server.Get("/control/rights", [this](const httplib::Request& req, httplib::Response& res) {
            int64_t mask = 0;
            if (!ParseInt(req.get_param_value("mask"), mask)) {
                res.status = 400;
                res.set_content("mask (account.getAppPermissions's bits) is needed\n",
                                "text/plain");
                return;
            }
            std::lock_guard lock(mutex);
            const std::string token = req.get_param_value("token");
            // Without a token the default changes, which reaches every token that has no mask of
            // its own.
            if (token.empty()) {
                defaultRights = int(mask);
            } else {
                grantedRights[token] = int(mask);
            }
            res.set_content("ok\n", "text/plain");
        });
    }
};

// The token is read back from the stored config because the parameter has just been moved from. No
// lock is needed, as no server thread exists yet.
Standin::Standin(Config config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
    state_->tokens[state_->config.token] = 0;
    state_->managed[std::string()] = {{123, "Кофейня на углу", "coffee_corner", "admin", {}},
                                      {456, "Городские новости", "city_news", "editor", {}}};
}

std::string Standin::State::Avatar(int64_t) const {
    // The smallest valid PNG: one transparent pixel.
    static const unsigned char kPixel[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The length is given explicitly, since the data contains zero bytes at which a plain C string
    // would end.
    std::string bytes(reinterpret_cast<const char*>(kPixel), sizeof(kPixel));
    // The picture is only ever lengthened. A size smaller than the picture itself leaves it whole.
    if (avatarBytes > int(bytes.size())) bytes.resize(size_t(avatarBytes), '\0');
    return bytes;
}

// An empty token sets the list for all tokens without one of their own. The given list replaces
// the former one.
void Standin::SetManagedCommunities(std::vector<ManagedCommunity> communities,
                                    const std::string& token) {
    std::lock_guard lock(state_->mutex);
    state_->managed[token] = std::move(communities);
}

void Standin::SetUserOf(const std::string& token, int64_t userId) {
    std::lock_guard lock(state_->mutex);
    state_->userOf[token] = userId;
}

void Standin::SetAvatarSize(int bytes) {
    std::lock_guard lock(state_->mutex);
    state_->avatarBytes = bytes;
}

Standin::~Standin() {
    Stop();
}

// Makes a certificate, writes it for clients to read, binds both ports and then starts the
// threads. On false, error holds the reason if it is not null; what was already created stays
// until Stop or the destructor.
bool Standin::Start(std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    State& s = *state_;
    s.certificate = MakeSelfSignedCertificate();
    if (!s.certificate.cert) return fail("cannot make a certificate");
    std::ofstream pem(CertFile(), std::ios::binary | std::ios::trunc);
    pem << s.certificate.pem;
    // One test covers both a file that could not be opened and a write that failed.
    if (!pem) return fail("cannot write " + CertFile());
    pem.close();

    s.https =
        std::make_unique<httplib::SSLServer>(s.certificate.cert.get(), s.certificate.key.get());
    if (!s.https->is_valid()) return fail("cannot start TLS");
    s.http = std::make_unique<httplib::Server>();
    s.Route(*s.https, true);
    s.Route(*s.http, false);
    // Port 0 lets the system choose a free one. A fixed port that cannot be bound is turned into
    // -1, so the test below covers both ways. Binding comes before the threads start, so handlers
    // can read the port numbers without the lock.
    s.httpsPort =
        s.config.httpsPort == 0
            ? s.https->bind_to_any_port("127.0.0.1")
            : (s.https->bind_to_port("127.0.0.1", s.config.httpsPort) ? s.config.httpsPort : -1);
    s.httpPort =
        s.config.httpPort == 0
            ? s.http->bind_to_any_port("127.0.0.1")
            : (s.http->bind_to_port("127.0.0.1", s.config.httpPort) ? s.config.httpPort : -1);
    if (s.httpsPort <= 0 || s.httpPort <= 0) return fail("cannot listen on 127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so each server needs its own thread.
    // The threads use State by reference, which is why Stop must join them before State is
    // destroyed.
    s.httpsThread = std::thread([&s] { s.https->listen_after_bind(); });
    s.httpThread = std::thread([&s] { s.http->listen_after_bind(); });
    // A stop that came before the servers run would be lost and leave them running for
    // good: return only once both listen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(s.https->is_running() && s.http->is_running())) {
        if (std::chrono::steady_clock::now() > deadline) return fail("the servers do not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// May be called before Start, after a failed one or twice: servers that do not exist and threads
// already joined are passed over. It takes no lock, because a handler still running may need it to
// finish before its thread can be joined.
void Standin::Stop() {
    State& s = *state_;
    if (s.https) s.https->stop();
    if (s.http) s.http->stop();
    if (s.httpsThread.joinable()) s.httpsThread.join();
    if (s.httpThread.joinable()) s.httpThread.join();
}

// The port is 0 until Start has bound it, so the host names below are of use only after a
// successful Start.
int Standin::HttpsPort() const {
    return state_->httpsPort;
}
int Standin::HttpPort() const {
    return state_->httpPort;
}
std::string Standin::HttpsHost() const {
    return "127.0.0.1:" + std::to_string(state_->httpsPort);
}
std::string Standin::HttpHost() const {
    return "127.0.0.1:" + std::to_string(state_->httpPort);
}
std::string Standin::CertFile() const {
    return state_->config.folder + "/standin-cert.pem";
}

// Adds the failure the given number of times behind those already queued; zero adds none. The
// endpoint must be spelled exactly as the handlers ask for it.
void Standin::FailNext(const std::string& endpoint, Failure failure, int times) {
    std::lock_guard lock(state_->mutex);
    for (int i = 0; i < times; ++i) state_->failures[endpoint].push_back(failure);
}

void Standin::ClearFailures() {
    std::lock_guard lock(state_->mutex);
    state_->failures.clear();
}

// Gives the community the screen name that groups.getById resolves. Calls for a community never
// added work as well, and it counts as having an album.
void Standin::AddCommunity(int64_t id, const std::string& screenName, bool hasAlbum) {
    std::lock_guard lock(state_->mutex);
    state_->screenNames[id] = screenName;
    if (!hasAlbum) state_->withoutAlbum.insert(id);
}

void Standin::SetAnswerDelay(int ms) {
    std::lock_guard lock(state_->mutex);
    state_->answerDelayMs = ms;
}

// Zero returns to the machine's clock. Example: with a post planned for 1700000100,
// SetTime(1700000100) makes the next Wall() show it as published.
void Standin::SetTime(int64_t unixSeconds) {
    std::lock_guard lock(state_->mutex);
    state_->fixedTime = unixSeconds;
}

void Standin::SetUpdateFile(const std::string& content) {
    std::lock_guard lock(state_->mutex);
    state_->config.updateFile = content;
}

// Returns a copy, so the caller can go through it while the servers record further requests.
std::vector<RecordedRequest> Standin::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<RecordedRequest> Standin::Requests(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    // Takes no lock here, since Requests() does. Moving the elements out is fine because the loop
    // runs over that call's own copy.
    for (RecordedRequest& r : Requests()) {
        if (r.path == path) matching.push_back(std::move(r));
    }
    return matching;
}

void Standin::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

// Publishes what is due first, so a test sees the wall as of Now() without having to make an API
// call. The oldest post comes first, the reverse of wall.get.
std::vector<WallPost> Standin::Wall(int64_t communityId) const {
    std::lock_guard lock(state_->mutex);
    state_->PublishDuePostponed();
    const auto it = state_->walls.find(communityId);
    return it == state_->walls.end() ? std::vector<WallPost>{} : it->second;
}

std::vector<WallPost> Standin::Postponed(int64_t communityId) {
    std::lock_guard lock(state_->mutex);
    state_->PublishDuePostponed();
    return state_->postponed[communityId];
}

void Standin::SetCallsPerSecond(int calls) {
    std::lock_guard lock(state_->mutex);
    state_->callsPerSecond = calls;
    state_->recentCalls.clear();
}

// Counts since construction; changing the pace does not reset it.
int Standin::TooManyRequestsAnswered() const {
    std::lock_guard lock(state_->mutex);
    return state_->tooManyAnswered;
}

// Affects only new wall.post calls. Posts already waiting stay even if there are more of them than
// the limit.
void Standin::SetPostponedLimit(int limit) {
    std::lock_guard lock(state_->mutex);
    state_->postponedLimit = limit;
}

// Takes effect when a post is published: posts already on the wall keep or lack their
// postponed_id.
void Standin::SetPostponedIdShown(bool shown) {
    std::lock_guard lock(state_->mutex);
    state_->showPostponedId = shown;
}

int64_t Standin::AddOthersPost(int64_t communityId, const std::string& message,
                               const std::string& attachments) {
    std::lock_guard lock(state_->mutex);
    // Due posts go in first, so that this one, dated now, can be appended without breaking the
    // order by date.
    state_->PublishDuePostponed();
    WallPost post;
    post.postId = state_->NextPostId(communityId);
    post.date = state_->Now();
    post.communityId = communityId;
    post.message = message;
    post.attachments = attachments;
    state_->walls[communityId].push_back(post);
    return post.postId;
}

// Acts on the wall as though someone worked in VK itself: no request is recorded and no failure is
// used up. An unknown id changes nothing.
void Standin::DeleteWallPostInVK(int64_t communityId, int64_t postId) {
    std::lock_guard lock(state_->mutex);
    auto& list = state_->walls[communityId];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->postId == postId) {
            list.erase(it);
            return;
        }
    }
}

// Changes the text alone; the date, the attachments and the signature stay.
void Standin::EditWallPostInVK(int64_t communityId, int64_t postId, const std::string& message) {
    std::lock_guard lock(state_->mutex);
    for (WallPost& post : state_->walls[communityId]) {
        if (post.postId == postId) post.message = message;
    }
}

// Unlike wall.post, it checks neither the limit nor the date. A date already past makes the post
// move to the wall at the next publishing.
int64_t Standin::AddOthersPostponed(int64_t communityId, const std::string& message, int64_t date) {
    std::lock_guard lock(state_->mutex);
    WallPost post;
    post.postId = state_->NextPostId(communityId);
    post.date = date;
    post.communityId = communityId;
    post.message = message;
    post.postponed = true;
    state_->postponed[communityId].push_back(post);
    return post.postId;
}

void Standin::EditPostponedInVK(int64_t communityId, int64_t postId, const std::string& message,
                                int64_t date) {
    std::lock_guard lock(state_->mutex);
    for (WallPost& post : state_->postponed[communityId]) {
        if (post.postId != postId) continue;
        post.message = message;
        // A date of 0 keeps the planned time.
        if (date != 0) post.date = date;
    }
}

// Removes only a post that is still waiting. Once it has been published it has a new id in the
// other list, where DeleteWallPostInVK finds it.
void Standin::DeletePostponedInVK(int64_t communityId, int64_t postId) {
    std::lock_guard lock(state_->mutex);
    auto& list = state_->postponed[communityId];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->postId == postId) {
            list.erase(it);
            return;
        }
    }
}

// Counts files, not requests: one upload with three files adds three.
int Standin::UploadCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->uploadCount;
}

std::string Standin::WallsPage() const {
    std::lock_guard lock(state_->mutex);
    return state_->WallsPage();
}

void Standin::ExpireAccessTokens() {
    std::lock_guard lock(state_->mutex);
    state_->ExpireAccessTokensLocked();
}

// Access tokens already issued go on working until their own time runs out; only renewing them
// fails.
void Standin::RevokeRefreshTokens() {
    std::lock_guard lock(state_->mutex);
    state_->refreshTokens.clear();
}

// Applies to tokens issued from now on. Those given out earlier keep the end that was computed for
// them.
void Standin::SetAccessTokenLifetime(int seconds) {
    std::lock_guard lock(state_->mutex);
    state_->accessLifetime = seconds;
}

// Does the same as /control/rights: an empty token changes the default mask, any other gets a mask
// of its own that overrides it.
void Standin::SetGrantedRights(int mask, const std::string& token) {
    std::lock_guard lock(state_->mutex);
    if (token.empty()) {
        state_->defaultRights = mask;
    } else {
        state_->grantedRights[token] = mask;
    }
}

}  // namespace vkstandin
