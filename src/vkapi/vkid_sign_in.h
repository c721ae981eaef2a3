#pragma once

#include "vkapi/http_request.h"

#include <QString>
#include <QUrl>

// Sign-in through VK ID: OAuth 2.1's authorization code with PKCE (RFC 7636). The page at
// https://<VKIDHost>/authorize gives a code; the code (with the verifier only this program
// knows) and later the refresh token are exchanged at https://<VKIDHost>/oauth2/auth for an
// access token that lives an hour and a new refresh token. docs/vk-sign-in.md lists the
// parameters.

// Which sign-in is used ("VKSignInFlow"): VK ID unless it says "implicit" (the older
// oauth.vk.com flow, for a Standalone application). The user's choice in the application-id
// dialog is kept in the user's settings file; the product setting is its default.
enum class TSignInFlow { VKID, Implicit };
TSignInFlow ConfiguredSignInFlow();
// Keeps the user's choice in the user's settings file; false when it cannot be written.
bool KeepSignInFlow(TSignInFlow flow);

// The application id of the product or of the user's own application; empty while the
// product configuration holds only its placeholder (0).
QString ConfiguredAppId();

// Where VK ID sends the browser after the user allowed access (product setting
// VKIDRedirectUri); the same address goes into the application's settings at VK.
QString VKIDRedirectUri();

// `length` characters of a-z A-Z 0-9 _ - from the system's random source.
QString RandomUrlSafeText(int length);
// PKCE's S256 challenge of a verifier: base64url of its SHA-256, without padding.
QString PkceChallenge(const QString& verifier);

// One sign-in attempt: what goes to the authorization page and must come back.
struct TVKIDRequest {
    QString state;     // random; the redirect must bring it back
    QString verifier;  // 64 random characters; never leaves the program until the exchange
    QString redirectUri;
    QString clientId;
    QUrl url;  // the authorization page
};
TVKIDRequest StartVKIDSignIn();

// What the redirect brought.
struct TVKIDRedirect {
    QString code;
    QString state;
    QString deviceId;
    QString error;  // VK's error, or why the address is not the redirect
};
TVKIDRedirect ParseVKIDRedirect(const QString& address, const TVKIDRequest& request);

// Tokens of a VK ID sign-in. VK ID's answer is judged as its SDKs judge it: a JSON `error`
// member is a refusal whatever the HTTP status; invalid_request, invalid_grant,
// invalid_client, access_denied and invalid_token (and any other error but the three below)
// end the sign-in; server_error, temporarily_unavailable and slow_down (and a 5xx without
// one) ask to come back later. Tokens whose `state` is not the request's are refused.
struct TVKIDTokens {
    bool ok = false;
    bool refused = false;  // VK answered and will not give tokens (sign in again)
    QString accessToken;
    QString refreshToken;
    QString deviceId;
    qint64 expiresAt = 0;  // Unix time the access token runs out
    QString error;         // for the work log and the user
    bool busy = false;     // VK ID asked to come back later: a growing pause before the next try
};

// What renews a VK ID sign-in: empty after a sign-in of the older flow.
struct TVKIDSession {
    QString refreshToken;  // a secret like the access token
    QString deviceId;
    qint64 expiresAt = 0;  // Unix time the access token runs out

    bool IsSet() const { return !refreshToken.isEmpty(); }
};

// The exchanges with VK ID's token endpoint; they block, so they run off the window's thread.
TVKIDTokens ExchangeVKIDCode(const TVKIDRequest& request, const TVKIDRedirect& redirect,
                             const THttpTimeouts& timeouts = {});
TVKIDTokens RefreshVKIDTokens(const QString& refreshToken, const QString& deviceId,
                              const THttpTimeouts& timeouts = {});
