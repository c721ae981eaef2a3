#include "ui/auth/stored_sign_in.h"

#include "common/settings_store.h"

QString ReadStoredToken(const TCrypter& crypter) {
    if (!ReadRegBool(QStringLiteral("SaveToken"))) return {};
    const QString stored = ReadRegString(QStringLiteral("Token"));
    return stored.isEmpty() ? QString() : crypter.DecPass(stored);
}

TVKIDSession ReadStoredVKIDSession(const TCrypter& crypter) {
    TVKIDSession session;
    if (!ReadRegBool(QStringLiteral("SaveToken"))) return session;
    const QString refresh = ReadRegString(QStringLiteral("RefreshToken"));
    if (refresh.isEmpty()) return session;
    session.refreshToken = crypter.DecPass(refresh);
    session.deviceId = ReadRegString(QStringLiteral("DeviceId"));
    // An unreadable time counts as run out: the token is renewed first.
    session.expiresAt = ReadRegString(QStringLiteral("TokenExpires")).toLongLong();
    return session;
}

void StoreSignIn(const TCrypter& crypter, const QString& token, const TVKIDSession& session,
                 bool save) {
    WriteRegBool(QStringLiteral("SaveToken"), save);
    if (save) {
        WriteRegString(QStringLiteral("Token"), crypter.EncPass(token));
    }
    if (save && session.IsSet()) {
        WriteRegString(QStringLiteral("RefreshToken"), crypter.EncPass(session.refreshToken));
        WriteRegString(QStringLiteral("DeviceId"), session.deviceId);
        WriteRegString(QStringLiteral("TokenExpires"), QString::number(session.expiresAt));
    } else {
        for (const char* name : {"RefreshToken", "DeviceId", "TokenExpires"})
            DeleteRegValue(QString::fromLatin1(name));
    }
}

bool IsUsableToken(const QString& token) {
    return token.size() >= 10;
}
