#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// The communities the signed-in VK user runs (administrator or editor), as VK last listed
// them, kept per VK user in "communities.json" (TCommunityFile): the list of the account the
// program last asked about is the one the editor offers. Names go to the communities' own
// entries, so rows and cards show them; each avatar is a file of the data folder.
struct TKnownCommunity {
    QString id;
    QString name;
    QString screenName;
    QString role;  // "admin" or "editor"
};

namespace usercommunities {

// The VK user whose list is current; empty before the first list.
QString CurrentUser();
std::vector<TKnownCommunity> CurrentList();
// When the current list came from VK; invalid when there is none.
QDateTime RefreshedAt();
// No list yet, or the one kept is a day old.
bool NeedsRefresh(const QDateTime& now);
// Keeps a fresh list for this user, who becomes the current one; false when the file could
// not be written (the list still serves this run).
bool Keep(const QString& userId, const std::vector<TKnownCommunity>& communities,
          const QDateTime& now);
// Where a community's avatar is kept ("avatars/<id>.png" in the data folder).
QString AvatarFile(const QString& clubId);

}  // namespace usercommunities
