#include "ui/auth/stored_sign_in.h"

#include "common/settings_store.h"

QString ReadStoredToken(const TCrypter& crypter) {
    if (!ReadRegBool(QStringLiteral("SaveToken"))) return {};
    const QString stored = ReadRegString(QStringLiteral("Token"));
    return stored.isEmpty() ? QString() : crypter.DecPass(stored);
}

bool IsUsableToken(const QString& token) {
    return token.size() >= 10;
}
