#pragma once

#include <QHash>
#include <QString>

// Whether two names are one: letter case and runs of blanks do not count; an empty name is none.
inline bool SameCommunityName(const QString& a, const QString& b) {
    return !a.isEmpty() && a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// The names of the communities posts go to, as VK last gave them, kept with the communities
// in "communities.json" (TCommunityFile), so the task list can show a name beside each id
// without asking VK. The "communities.txt" of earlier versions is read once and taken over.
class TCommunityNames {
public:
    // The program's list, read from the data folder when first used.
    static TCommunityNames& Instance();

    QString NameOf(const QString& id);
    // How a person is shown the community: its name; with its id where another known
    // community has the same name; "сообщество <id>" while no name is known.
    QString ShownName(const QString& id);
    // Every name known, by community id.
    QHash<QString, QString> All();
    // Stores a name (written to the file at once); an empty name changes nothing.
    void Remember(const QString& id, const QString& name);
    // Forgets what was read (tests switch data folders).
    void Reset();

private:
    void Load();
    bool loaded_ = false;
    QHash<QString, QString> names_;
};
