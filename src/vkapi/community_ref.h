#pragma once

#include <QString>

// What the user typed as a community, before VK is asked: a numeric id ("123", "-123",
// "club123", "public123", "event123", or such a link) or a short name (a bare name or a
// link to it). Links may be on VKWebHost or vk.com, with or without "m." or "www.", with or
// without a scheme, with a query or fragment; blanks around are ignored.
struct TCommunityRef {
    enum Kind { Invalid, Id, ScreenName } kind = Invalid;
    QString value;  // the id in decimal, or the short name
};

TCommunityRef ParseCommunityText(const QString& text, const QString& webHost);
