// Text files of any bytes (dropped posts, queue files): read without failing, every line
// break as CR LF, and a file that is well-formed UTF-8 read as exactly that text.

#include "common/text_codec.h"

#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("dropped.txt"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    qint64 replaced = -1;
    const std::optional<QString> text = skedlo::ReadTextFile(path, nullptr, &replaced);
    if (!text) std::abort();
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c == u'\n' && (i == 0 || text->at(i - 1) != u'\r')) std::abort();
        if (c == u'\r' && (i + 1 == text->size() || text->at(i + 1) != u'\n')) std::abort();
    }
    const bool utf16Mark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16Mark) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString strict = utf8.decode(bytes);
        if (!utf8.hasError()) {
            QString expected = skedlo::NormalizeLineBreaks(strict);
            if (expected.startsWith(QChar(0xFEFF))) expected.remove(0, 1);
            if (*text != expected || replaced != 0) std::abort();
        }
    }
    return 0;
}
