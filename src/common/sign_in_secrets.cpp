#include "common/sign_in_secrets.h"

#include "common/errors.h"
#include "common/settings_store.h"
#include "common/stored_sign_in.h"
#include "common/work_log.h"

#include <array>

namespace {

// Set once the user was told that no secret store answers; cleared when one answers again.
const QString kFallbackTold = QStringLiteral("SecretStoreMissingTold");
const QString kDeviceId = QStringLiteral("DeviceId");
const QString kTokenExpires = QStringLiteral("TokenExpires");

const QString kFallbackText = QStringLiteral(
    "Хранилище паролей рабочего стола не отвечает, поэтому данные входа во ВКонтакте "
    "хранятся в файле настроек, только зашифрованные ключом программы. Чтобы хранить их "
    "надёжно, установите хранилище паролей (например, GNOME Keyring или KWallet) и "
    "запустите программу снова: данные перейдут в него сами.");

// Text values of the settings file, read in one opening of it; a missing or unreadable
// value is empty.
QStringList ReadSettingsTexts(const QStringList& names) {
    QStringList values;
    TSettingsKey key;
    const bool open = key.Open();
    for (const QString& name : names) {
        QString value;
        try {
            if (open) value = key.ReadString(name);
        } catch (const ESettingsReadError&) {
        }
        values << value;
    }
    return values;
}

// The parts of a VK ID sign-in that are no secret stay in the settings file.
void ReadSessionFacts(TVKIDSession& session) {
    const QStringList facts = ReadSettingsTexts({kDeviceId, kTokenExpires});
    session.deviceId = facts[0];
    // An unreadable time counts as run out: the token is renewed first.
    session.expiresAt = facts[1].toLongLong();
}

}  // namespace

TKeptSignIn SignInSecrets::Unavailable(const TReadAnswer& answer) {
    TKeptSignIn kept;
    kept.outcome = answer.unavailable;
    return kept;
}

SignInSecrets::SignInSecrets(TCrypter crypter, std::unique_ptr<SecretStore> store, QObject* parent)
    : QObject(parent), crypter_(std::move(crypter)), store_(std::move(store)) {
    if (!store_) store_ = std::make_unique<SecretStore>();
    connect(store_.get(), &SecretStore::allAnswered, this, &SignInSecrets::storeAnswered);
}

SignInSecrets::~SignInSecrets() = default;

const SignInSecrets::TSecretName& SignInSecrets::Token() {
    static const TSecretName name{QStringLiteral("token"), QStringLiteral("Token"),
                                  QStringLiteral("SaveToken")};
    return name;
}

const SignInSecrets::TSecretName& SignInSecrets::RefreshToken() {
    static const TSecretName name{QStringLiteral("refresh-token"), QStringLiteral("RefreshToken"),
                                  QStringLiteral("SaveToken")};
    return name;
}

const SignInSecrets::TSecretName& SignInSecrets::Password() {
    static const TSecretName name{QStringLiteral("password"), QStringLiteral("pass"),
                                  QStringLiteral("SavePass")};
    return name;
}

bool SignInSecrets::SignInKept() {
    return ReadRegBool(Token().keptFlag);
}

bool SignInSecrets::Idle() const {
    return store_->Unanswered() == 0;
}

QStringList SignInSecrets::TakeNotices() {
    return std::exchange(untold_, {});
}

QString SignInSecrets::ReadScrambled(const TSecretName& name) const {
    const QString stored = ReadRegString(name.setting);
    return stored.isEmpty() || !crypter_.IsUsable() ? QString() : crypter_.DecPass(stored);
}

void SignInSecrets::MoveScrambledValues() {
    if (moved_) return;
    moved_ = true;
    // Without the product's key the values cannot be read: they stay where they are.
    if (!crypter_.IsUsable()) return;
    const std::array<const TSecretName*, 3> names = {&Token(), &RefreshToken(), &Password()};
    const QStringList scrambled =
        ReadSettingsTexts({names[0]->setting, names[1]->setting, names[2]->setting});
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TSecretName* name = names[i];
        const QString& stored = scrambled[qsizetype(i)];
        if (stored.isEmpty()) continue;
        const QString value = crypter_.DecPass(stored);
        known_.insert(name->inStore, value);
        if (keeping_ == Keeping::SettingsFile) continue;
        // Every move is queued at once: the store takes its jobs in order, so a sign-in that
        // ends meanwhile is written after them, never overwritten by an older value.
        store_->Write(name->inStore, value, [this, name, stored](const TSecretResult& result) {
            if (result.Ok()) {
                StoreWorks();
                // A value written since (a fallback in this run) stays.
                if (ReadRegString(name->setting) == stored) DeleteRegValue(name->setting);
            } else if (result.outcome == TSecretResult::NoService) {
                FallBackToSettingsFile();
            } else {
                WriteLog(QStringLiteral("Хранилище паролей не приняло данные входа (%1): они "
                                        "остаются в файле настроек до следующего запуска.")
                             .arg(result.error),
                         LogError);
            }
        });
    }
}

void SignInSecrets::Read(const TSecretName& name, std::function<void(const TReadAnswer&)> done) {
    if (known_.contains(name.inStore)) return done({known_.value(name.inStore)});
    if (keeping_ == Keeping::SettingsFile) return done({ReadScrambled(name)});
    store_->Read(name.inStore, [this, &name, done](const TSecretResult& result) {
        switch (result.outcome) {
            case TSecretResult::Done:
                StoreWorks();
                known_.insert(name.inStore, result.value);
                return done({result.value});
            case TSecretResult::NotFound:
                StoreWorks();
                return done({});
            case TSecretResult::NoService:
                FallBackToSettingsFile();
                return done({ReadScrambled(name)});
            case TSecretResult::Refused:
                WriteLog(QStringLiteral("Хранилище паролей отказало: ") + result.error, LogError);
                return done({{}, TKeptSignIn::Refused});
            case TSecretResult::TimedOut:
                WriteLog(QStringLiteral("Хранилище паролей не ответило вовремя"), LogError);
                return done({{}, TKeptSignIn::NoAnswer});
        }
    });
}

void SignInSecrets::LoadSignIn(std::function<void(const TKeptSignIn&)> done) {
    MoveScrambledValues();
    if (!SignInKept()) return done({});
    Read(Token(), [this, done](const TReadAnswer& token) {
        if (token.unavailable != TKeptSignIn::None) return done(Unavailable(token));
        Read(RefreshToken(), [done, tokenValue = token.value](const TReadAnswer& refresh) {
            if (refresh.unavailable != TKeptSignIn::None) return done(Unavailable(refresh));
            TKeptSignIn kept;
            kept.token = tokenValue;
            if (!refresh.value.isEmpty()) {
                kept.session.refreshToken = refresh.value;
                ReadSessionFacts(kept.session);
            }
            kept.outcome = IsUsableToken(kept.token) ? TKeptSignIn::SignedIn : TKeptSignIn::None;
            done(kept);
        });
    });
}

void SignInSecrets::ReadPassword(std::function<void(const QString&)> done) {
    MoveScrambledValues();
    if (!ReadRegBool(Password().keptFlag)) return done({});
    Read(Password(), [done](const TReadAnswer& answer) { done(answer.value); });
}

void SignInSecrets::KeepSignIn(const QString& token, const TVKIDSession& session, bool save) {
    WriteRegBool(Token().keptFlag, save);
    if (save) {
        Put(Token(), token);
    } else {
        Remove(Token());  // it belonged to the earlier sign-in and is never read again
    }
    if (save && session.IsSet()) {
        Put(RefreshToken(), session.refreshToken);
        WriteRegString(kDeviceId, session.deviceId);
        WriteRegString(kTokenExpires, QString::number(session.expiresAt));
    } else {
        Remove(RefreshToken());
        DeleteRegValue(kDeviceId);
        DeleteRegValue(kTokenExpires);
    }
}

void SignInSecrets::KeepPassword(const QString& password) {
    Put(Password(), password);
}

void SignInSecrets::ForgetAll() {
    for (const TSecretName* name : {&Token(), &RefreshToken(), &Password()}) Remove(*name);
    DeleteRegValue(kDeviceId);
    DeleteRegValue(kTokenExpires);
}

void SignInSecrets::Put(const TSecretName& name, const QString& value) {
    known_.insert(name.inStore, value);
    if (keeping_ == Keeping::SettingsFile) {
        WriteRegString(name.setting, crypter_.EncPass(value));
        return;
    }
    store_->Write(name.inStore, value, [this, &name, value](const TSecretResult& result) {
        // A later value of the same name is on its way: this answer no longer matters.
        const bool current = known_.value(name.inStore) == value;
        if (result.Ok()) {
            StoreWorks();
            if (current) DeleteRegValue(name.setting);  // a copy from a run without a store
        } else if (result.outcome == TSecretResult::NoService) {
            FallBackToSettingsFile();
            if (current) WriteRegString(name.setting, crypter_.EncPass(value));
        } else if (current) {
            NotKept(name, result.error, false);
        }
    });
}

void SignInSecrets::Remove(const TSecretName& name) {
    known_.remove(name.inStore);
    DeleteRegValue(name.setting);
    if (keeping_ == Keeping::SettingsFile) return;
    store_->Remove(name.inStore, [this, &name](const TSecretResult& result) {
        if (result.Ok()) {
            StoreWorks();
        } else if (result.outcome == TSecretResult::NoService) {
            FallBackToSettingsFile();
        } else if (!known_.contains(name.inStore)) {
            NotKept(name, result.error, true);
        }
    });
}

void SignInSecrets::NotKept(const TSecretName& name, const QString& error, bool removing) {
    // What the store still holds (an older value, or one the user wanted gone) must not come
    // back as the sign-in of the next start.
    WriteRegBool(name.keptFlag, false);
    const bool password = &name == &Password();
    QString text;
    if (removing) {
        text = password ? QStringLiteral(
                              "Хранилище паролей не удалило сохранённый пароль (%1); "
                              "программа больше не будет его читать.")
                        : QStringLiteral(
                              "Хранилище паролей не удалило данные входа во "
                              "ВКонтакте (%1); программа больше не будет их читать.");
    } else {
        text = password ? QStringLiteral(
                              "Пароль не сохранён: хранилище паролей заблокировано "
                              "или не ответило (%1).")
                        : QStringLiteral(
                              "Вход во ВКонтакте не сохранён для следующего запуска: "
                              "хранилище паролей заблокировано или не ответило (%1). "
                              "При следующем запуске войдите снова.");
    }
    Tell(text.arg(error));
}

void SignInSecrets::StoreWorks() {
    if (keeping_ == Keeping::SecretStore) return;
    keeping_ = Keeping::SecretStore;
    // Should the store go away again, the user hears of it again.
    if (ReadRegBool(kFallbackTold)) DeleteRegValue(kFallbackTold);
}

void SignInSecrets::FallBackToSettingsFile() {
    if (keeping_ == Keeping::SettingsFile) return;
    keeping_ = Keeping::SettingsFile;
    WriteLog(QStringLiteral("Хранилище паролей недоступно: данные входа хранятся в файле "
                            "настроек в зашифрованном виде"),
             LogInfo);
    if (ReadRegBool(kFallbackTold)) return;
    WriteRegBool(kFallbackTold, true);
    Tell(kFallbackText);
}

void SignInSecrets::Tell(const QString& text) {
    WriteLog(text, LogError);
    untold_ << text;
    emit noticesWaiting();
}
