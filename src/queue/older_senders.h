#pragma once

class TMyPostHistory;

// Posts queued by a version that kept no sender with each post went out as the global option
// said, and its default was the user's own page. Now the default is the community: those
// posts keep the sender they had, once, on the first start that finds no such option stored
// (`optionStored` false). Then stores the option, so it happens once; returns how many posts
// it kept so.
int KeepSendersOfOlderPosts(TMyPostHistory& queue, bool optionStored);
