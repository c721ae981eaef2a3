#pragma once

#include "ui/auth/sign_in_secrets.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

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
