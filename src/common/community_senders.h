#pragma once

#include <QString>

struct TOptions;

// Who posts go out as, per community: the default the editor starts a post with, learnt from
// the last post confirmed for that community. Kept in "communities.json" (TCommunityFile).
class TCommunitySenders {
public:
    static TCommunitySenders& Instance();

    // The default for a community without a post confirmed yet: the old global option where
    // the user had one, as the community (ticked) on a fresh install.
    static bool FirstDefault(const TOptions& options);
    // Whether a new post for this community goes out as the community.
    bool FromGroupFor(const QString& clubId, const TOptions& options);
    // Stores the choice (written at once; a failure to keep it is no error).
    void Remember(const QString& clubId, bool fromGroup);
    void Reset();  // tests switch data folders
};
