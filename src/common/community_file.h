#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// "communities.json" of the data folder: what belongs to each community (who posts go out as,
// its posting schedule). One owner for the file, so a writer keeps what the others wrote, and
// members this version does not know are kept as they are. A file that cannot be read is kept
// aside as "communities.json.unreadable" before anything is written over it.
class TCommunityFile {
public:
    static TCommunityFile& Instance();

    // The community's entry; empty when it has none.
    QJsonObject Community(const QString& id);
    // Sets one member of a community's entry (an undefined value removes it) and writes the
    // file at once; false when it could not be written (the change stays for this run).
    bool Set(const QString& id, const QString& member, const QJsonValue& value);
    // The communities that have an entry.
    QStringList Ids();
    // A member of the file itself, beside the communities ("users": each VK user's list).
    QJsonValue Top(const QString& member);
    bool SetTop(const QString& member, const QJsonValue& value);
    // Forgets what was read (tests switch data folders).
    void Reset();

    static QString Path();

private:
    void Load();
    bool Write();
    bool loaded_ = false;
    QJsonObject root_;
};
