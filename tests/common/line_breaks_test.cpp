// Line breaks of messages and queue files: every one becomes CR LF, wherever in a long text a
// lone CR or LF stands (the check runs over blocks of the text at a time).

#include "common/text_codec.h"

#include <gtest/gtest.h>

namespace {

// Long text of CR LF lines with one odd break put at `at`.
QString LinesWith(qsizetype at, QStringView odd) {
    QString text;
    while (text.size() < 300) text += QStringLiteral("строка текста\r\n");
    text.insert(at, odd);
    return text;
}

bool OnlyCrLf(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) return false;
    }
    return true;
}

TEST(LineBreaksTest, EveryLoneBreakBecomesCrLfWhereverItStands) {
    // Positions at the start, inside and at the edges of 64-character blocks, and the end.
    for (qsizetype at : {0, 1, 5, 62, 63, 64, 65, 127, 128, 200}) {
        for (QStringView odd : {QStringView(u"\n"), QStringView(u"\r"), QStringView(u"\r\r\n"),
                                QStringView(u"\n\r")}) {
            const QString text = LinesWith(at, odd);
            const QString normalized = skedlo::NormalizeLineBreaks(text);
            EXPECT_TRUE(OnlyCrLf(normalized)) << at << ' ' << odd.size();
            EXPECT_NE(normalized, text) << at;
        }
    }
    const QString clean = LinesWith(0, u"");
    EXPECT_EQ(skedlo::NormalizeLineBreaks(clean), clean);
    EXPECT_EQ(skedlo::NormalizeLineBreaks(clean + u'\r'), clean + QStringLiteral("\r\n"));
    EXPECT_EQ(skedlo::NormalizeLineBreaks(QStringLiteral("\n")), QStringLiteral("\r\n"));
    EXPECT_EQ(skedlo::NormalizeLineBreaks(QString()), QString());
}

}  // namespace
