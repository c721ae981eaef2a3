#pragma once

#include <QString>

#include <functional>

class QObject;
class TVKClient;

// Whether a community the user typed can take posts, as VK says.
struct TCommunityCheck {
    enum Verdict {
        Known,      // VK knows it: id and name
        Unchecked,  // a numeric id VK could not be asked about (offline, signed out)
        Refused,    // VK does not know it, it cannot be asked about a short name, or it is no
                    // community at all: message says why
    } verdict = Refused;
    QString id;
    QString name;
    QString message;

    bool Accepted() const { return verdict != Refused; }
};

// Asks VK with this client (on the calling thread).
TCommunityCheck CheckCommunity(const QString& text, TVKClient& client);

// Asks VK on a thread of the pool with a client of its own; `done` runs on the thread of
// `context` unless the context is gone by then.
void CheckCommunityAsync(const QString& text, const QString& token, QObject* context,
                         std::function<void(const TCommunityCheck&)> done);
