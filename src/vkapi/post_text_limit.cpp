/*
 * Counts CR LF and a surrogate pair as one each: "a", CR LF and an emoji make three from five
 * units.
 */
#include "vkapi/post_text_limit.h"

int PostTextLength(const QString& text) {
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++length;
    }
    return length;
}
