// A dropped text file split into posts: no post is blank, none holds a "***" line, and the
// posts are the text's own lines in order.

#include "ui/main/drop_import.h"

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
        if (!post.startsWith(QStringLiteral("\r\n"))) std::abort();
        for (const QString& line : post.mid(2).split(QStringLiteral("\r\n"))) {
            if (line.contains(QStringLiteral("***"))) std::abort();
            const qsizetype at = lines.indexOf(line, from);
            if (at < 0) std::abort();
            from = at + line.size();
        }
    }
    return 0;
}
