// The scrambler of the sign-in data kept where no secret store answers: any text comes back
// from scramble → unscramble (characters beyond Latin-1 as "?", which it cannot hold), and
// unscrambling any stored text never fails.

#include "common/crypter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TCrypter crypter(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"),
                                  QStringLiteral("!;,"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString expected = text;
    for (QChar& c : expected) {
        if (c.unicode() > 0xFF) c = u'?';
    }
    const QString stored = crypter.EncPass(text);
    if (crypter.DecPass(stored) != expected) std::abort();
    for (const QChar c : stored) {
        if (c.unicode() > 0x7F || c == u'+' || c == u'/' || c == u'=') std::abort();
    }
    (void)crypter.DecPass(text);  // whatever a settings file holds
    return 0;
}
