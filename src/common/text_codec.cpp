#include "common/text_codec.h"

#include <QFileInfo>

namespace skedlo {
namespace {

constexpr qint64 kChunkBytes = 256 * 1024;

// Windows-1251 bytes 0x80..0xFF (0x98 is unassigned and kept as U+0098).
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

QString DecodeCp1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80];
    }
    return text;
}

// Counts, piece by piece, the well-formed multi-byte UTF-8 sequences and the bytes that
// belong to no well-formed sequence (overlong forms, surrogates and code points above
// U+10FFFF are not well-formed).
class Utf8Census {
public:
    void Feed(QByteArrayView bytes) {
        for (char c : bytes) Byte(static_cast<unsigned char>(c));
    }
    // What a cut sequence at the end of the file counts as.
    void Finish() {
        if (needed_ > 0) invalid_ += taken_;
        needed_ = 0;
    }
    qint64 Sequences() const { return sequences_; }
    qint64 Invalid() const { return invalid_; }

private:
    void Byte(unsigned char b) {
        if (needed_ > 0) {
            if (b >= low_ && b <= high_) {
                low_ = 0x80, high_ = 0xBF;
                ++taken_;
                if (--needed_ == 0) ++sequences_;
                return;
            }
            // The sequence broke off: its bytes are invalid, this one starts afresh.
            invalid_ += taken_;
            needed_ = 0;
        }
        if (b < 0x80) return;
        taken_ = 1;
        low_ = 0x80, high_ = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            needed_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            needed_ = 2;
            low_ = b == 0xE0 ? 0xA0 : 0x80;
            high_ = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            needed_ = 3;
            low_ = b == 0xF0 ? 0x90 : 0x80;
            high_ = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            ++invalid_;
        }
    }

    int needed_ = 0;
    int taken_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;
    qint64 sequences_ = 0;
    qint64 invalid_ = 0;
};

// Every CR is followed by an LF and every LF follows a CR: at every position "this is a CR"
// equals "the next one is an LF". Checked 64 positions at a time without branches, which the
// compiler turns into vector code: the check runs over every piece of a queue file and every
// message read from it.
bool HasOnlyCrLf(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    if (n == 0) return true;
    if (p[0] == u'\n' || p[n - 1] == u'\r') return false;
    const qsizetype pairs = n - 1;
    qsizetype i = 0;
    for (; i + 64 <= pairs; i += 64) {
        unsigned bad = 0;
        for (int k = 0; k < 64; ++k)
            bad |= unsigned(p[i + k] == u'\r') ^ unsigned(p[i + k + 1] == u'\n');
        if (bad != 0) return false;
    }
    for (; i < pairs; ++i) {
        if ((p[i] == u'\r') != (p[i + 1] == u'\n')) return false;
    }
    return true;
}

void AppendNormalized(QString& out, QStringView text) {
    if (HasOnlyCrLf(text)) {
        out.append(text);
        return;
    }
    const QChar* p = text.data();
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        out.append(p + runStart, i - runStart);
        out.append(u"\r\n");
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        runStart = i + 1;
    }
    out.append(p + runStart, n - runStart);
}

}  // namespace

QString NotAPlainFileText() {
    return QStringLiteral("это не обычный файл (канал, устройство или сокет), он не читается");
}

TextFileReader::TextFileReader(const QString& path) : file_(path) {}

bool TextFileReader::ReadBytes(QByteArray& buffer) {
    buffer.resize(kChunkBytes);
    const qint64 got = file_.read(buffer.data(), kChunkBytes);
    if (got < 0) {
        failed_ = true;
        buffer.clear();
        return false;
    }
    buffer.resize(got);
    return got > 0;
}

bool TextFileReader::Open() {
    // A pipe, a device or a socket would hold the read (and the start) until someone writes
    // to it, or never end it.
    if (!QFileInfo(file_.fileName()).isFile()) {
        error_ = NotAPlainFileText();
        failed_ = true;
        return false;
    }
    // Unbuffered: the pieces are read straight into the caller's buffer, not through a copy.
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failed_ = true;
        return false;
    }
    const QByteArray head = file_.peek(3);
    if (head.startsWith(kUtf8Bom)) {
        encoding_ = Encoding::Utf8;
        // The mark says UTF-8, but a damaged byte still reads as a replacement character: it
        // is counted, so the damage is said and the file kept, as without a mark.
        file_.skip(3);
        Utf8Census census;
        while (ReadBytes(buffer_)) census.Feed(buffer_);
        if (failed_) return false;
        census.Finish();
        replacedBytes_ = census.Invalid();
        file_.seek(3);
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        encoding_ = head.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
        file_.skip(2);
    } else {
        // Without a mark: UTF-8 when its multi-byte sequences outnumber the bytes that fit no
        // sequence (a few broken bytes in a UTF-8 file are replaced), else Windows-1251. A
        // file of plain ASCII reads the same either way.
        Utf8Census census;
        while (ReadBytes(buffer_)) census.Feed(buffer_);
        if (failed_) return false;
        census.Finish();
        const bool utf8 = census.Invalid() == 0 || census.Sequences() > census.Invalid();
        encoding_ = utf8 ? Encoding::Utf8 : Encoding::Cp1251;
        if (utf8) replacedBytes_ = census.Invalid();
        file_.seek(0);
    }
    switch (encoding_) {
        case Encoding::Utf8:
            decoder_ = QStringDecoder(QStringConverter::Utf8);
            break;
        case Encoding::Utf16LE:
            decoder_ = QStringDecoder(QStringConverter::Utf16LE);
            break;
        case Encoding::Utf16BE:
            decoder_ = QStringDecoder(QStringConverter::Utf16BE);
            break;
        case Encoding::Cp1251:
            break;
    }
    return true;
}

bool TextFileReader::ReadChunk(QString& out) {
    if (failed_ || !file_.isOpen()) return false;
    const bool more = ReadBytes(buffer_);
    if (failed_) return false;
    // Decoded straight behind the text taken so far; normalised only when a line break is
    // not CR LF already.
    const qsizetype at = out.size();
    if (encoding_ == Encoding::Cp1251) {
        out.append(DecodeCp1251(buffer_));
    } else {
        out.resize(at + decoder_.requiredSpace(buffer_.size()));
        const QChar* end = decoder_.appendToBuffer(out.data() + at, buffer_);
        out.resize(end - out.constData());
    }
    if (pendingCr_) out.insert(at, u'\r');
    // A CR at the end of a piece may be the first half of a CR LF in the next one.
    pendingCr_ = more && out.size() > at && out.endsWith(u'\r');
    if (pendingCr_) out.chop(1);
    if (!HasOnlyCrLf(QStringView(out).sliced(at))) {
        const QString piece = out.sliced(at);
        out.truncate(at);
        AppendNormalized(out, piece);
    }
    return more;
}

std::optional<QString> ReadTextFile(const QString& path, QString* error, qint64* replacedBytes) {
    TextFileReader reader(path);
    QString text;
    if (reader.Open()) {
        while (reader.ReadChunk(text)) {
        }
    }
    if (reader.Failed()) {
        if (error != nullptr) *error = reader.ErrorString();
        return std::nullopt;
    }
    if (replacedBytes != nullptr) *replacedBytes = reader.ReplacedBytes();
    return text;
}

QString ReplacedBytesText(qint64 count) {
    return QStringLiteral("байтов не в кодировке UTF-8: %1 — они заменены знаком «\uFFFD»")
        .arg(count);
}

QString NormalizeLineBreaks(const QString& text) {
    if (HasOnlyCrLf(text)) return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    AppendNormalized(out, text);
    return out;
}

}  // namespace skedlo
