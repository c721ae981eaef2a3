#pragma once

#include "ui/auth/crypter.h"

#include <QString>

// The access token kept from an earlier sign-in: "Token" unscrambled, read only when
// "SaveToken" is on; empty otherwise.
QString ReadStoredToken(const TCrypter& crypter);

// A token this short cannot be real: the user must sign in.
bool IsUsableToken(const QString& token);
