// A dropped text file split into posts: no post is blank or starts or ends with a blank line,
// none holds a "***" line, and the posts are the text's own lines in order.

#include "plan/drop_import.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList posts = SplitTextIntoPosts(text);
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    qsizetype from = 0;
    for (const QString& post : posts) {
        bool visible = false;  // a character above the blank, as the splitter counts them
        for (const QChar c : post) visible = visible || c.unicode() > 32;
        if (!visible) std::abort();
        const QStringList postLines = post.split(QStringLiteral("\r\n"));
        auto blank = [](const QString& line) {
            for (const QChar c : line)
                if (c.unicode() > 32) return false;
            return true;
        };
        if (blank(postLines.first()) || blank(postLines.last())) std::abort();
        for (const QString& line : postLines) {
            if (line.contains(QStringLiteral("***"))) std::abort();
            const qsizetype at = lines.indexOf(line, from);
            if (at < 0) std::abort();
            from = at + line.size();
        }
    }
    return 0;
}
