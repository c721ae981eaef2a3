#pragma once

#include "ui/auth/crypter.h"
#include "vkapi/vkid_sign_in.h"

#include <QString>

// The access token kept from an earlier sign-in: "Token" unscrambled, read only when
// "SaveToken" is on; empty otherwise.
QString ReadStoredToken(const TCrypter& crypter);

// What renews a stored VK ID sign-in ("RefreshToken" unscrambled, "DeviceId",
// "TokenExpires"), read only when "SaveToken" is on.
TVKIDSession ReadStoredVKIDSession(const TCrypter& crypter);

// Keeps the sign-in for the next start when `save` is on (token, and what renews it), and
// removes every stored part of it otherwise; "SaveToken" follows `save`.
void StoreSignIn(const TCrypter& crypter, const QString& token, const TVKIDSession& session,
                 bool save);

// A token this short cannot be real: the user must sign in.
bool IsUsableToken(const QString& token);
