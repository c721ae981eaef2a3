#pragma once

#include "common/secret_store.h"

#include <QObject>
#include <QString>

#include <functional>

// The desktop's secret store is reached through QtKeychain and D-Bus, in a module of its own
// that the first question to the store loads: the start of the program, which only shows
// the window, loads none of it.
struct TSecretJob {
    enum Kind { Read, Write, Remove } kind = Read;
    QString service;
    QString name;
    QString value;  // Write
};

struct TSecretBackend {
    // Starts a job; `done` hears its outcome once, on the calling thread (the store adds the
    // time limit). `context` owns what the job leaves behind.
    void (*start)(const TSecretJob& job, QObject* context,
                  std::function<void(const TSecretResult&)> done);
    // Asks the Secret Service whether its default collection is locked; a desktop without
    // one counts as unlocked.
    void (*askLocked)(int timeLimitMs, QObject* context, std::function<void(bool)> answer);
};

using SecretBackendFn = const TSecretBackend* (*)();
inline constexpr char kSecretBackendSymbol[] = "skedlo_secret_backend";
