#pragma once

#include <QString>

struct TOptions;

// Who posts go out as, per community: the default the editor starts a post with, learnt from
// the last post confirmed for that community. Kept in "communities.json" (TCommunityFile).
class TCommunitySenders {
public:
    static TCommunitySenders& Instance();

    // Whether a new post for this community goes out as the community: as its last confirmed
    // post did, or as OPT_SendByGroup says for a community without one.
    bool FromGroupFor(const QString& clubId, const TOptions& options);
    // Stores the choice (written at once; a failure to keep it is no error).
    void Remember(const QString& clubId, bool fromGroup);
    void Reset();  // tests switch data folders
};
