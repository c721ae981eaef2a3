#include "ui/auth/stored_sign_in.h"

#include "common/errors.h"
#include "common/settings_store.h"

QString ReadStoredToken(const TCrypter& crypter) {
    if (!ReadRegBool(QStringLiteral("SaveToken"))) return {};
    const QString stored = ReadRegString(QStringLiteral("Token"));
    return stored.isEmpty() ? QString() : crypter.DecPass(stored);
}

TVKIDSession ReadStoredVKIDSession(const TCrypter& crypter) {
    // One reading of the settings file for all four values.
    TVKIDSession session;
    TSettingsKey key;
    if (!key.Open()) return session;
    try {
        const QString saveToken = QStringLiteral("SaveToken");
        if (!key.ValueExists(saveToken) || !key.ReadBool(saveToken)) return session;
        const QString refresh = key.ReadString(QStringLiteral("RefreshToken"));
        if (refresh.isEmpty()) return session;
        session.refreshToken = crypter.DecPass(refresh);
        session.deviceId = key.ReadString(QStringLiteral("DeviceId"));
        // An unreadable time counts as run out: the token is renewed first.
        session.expiresAt = key.ReadString(QStringLiteral("TokenExpires")).toLongLong();
    } catch (const ESettingsReadError&) {
        return {};  // a value of another kind: nothing renews this sign-in
    }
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
