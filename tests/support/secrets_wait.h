#pragma once

#include "common/sign_in_secrets.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The store's answer to one call (`call` passes the callback on), at most `ms`.
inline TSecretResult StoreAnswer(const std::function<void(SecretStore::Done)>& call,
                                 int ms = 20000) {
    std::optional<TSecretResult> result;
    call([&result](const TSecretResult& r) { result = r; });
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(result.has_value()) << "the secret store never answered";
    return result.value_or(TSecretResult{});
}

// What the store holds under a name of this service, asked directly.
inline TSecretResult ReadFromStore(const QString& service, const QString& name) {
    SecretStore store(nullptr, service, 8000);
    return StoreAnswer([&](SecretStore::Done done) { store.Read(name, done); });
}

// Runs events until the secret store has answered every job (at most `ms`).
inline void WaitForSecrets(const SignInSecrets& secrets, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!secrets.Idle() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(secrets.Idle()) << "the secret store never answered";
}

// The kept sign-in, as the start reads it.
inline TKeptSignIn LoadKept(SignInSecrets& secrets, int ms = 20000) {
    std::optional<TKeptSignIn> kept;
    secrets.LoadSignIn([&kept](const TKeptSignIn& k) { kept = k; });
    QElapsedTimer timer;
    timer.start();
    while (!kept && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(kept.has_value()) << "the kept sign-in never came";
    return kept.value_or(TKeptSignIn{});
}

// The remembered password, as the sign-in window reads it.
inline QString ReadKeptPassword(SignInSecrets& secrets, int ms = 20000) {
    std::optional<QString> password;
    secrets.ReadPassword([&password](const QString& p) { password = p; });
    QElapsedTimer timer;
    timer.start();
    while (!password && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(password.has_value()) << "the password never came";
    return password.value_or(QString());
}
