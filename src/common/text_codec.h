#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace skedlo {

// Reads a text file piece by piece, so a large file is never held whole in memory twice.
// The encoding: a byte-order mark (UTF-8, UTF-16 LE/BE) decides; without one, a file whose
// well-formed multi-byte UTF-8 sequences outnumber its bytes that fit no sequence is read as
// UTF-8 (those bytes become U+FFFD, counted in ReplacedBytes), anything else as
// Windows-1251, the code page of files written by the old Windows builds. Every line break (CR LF,
// lone CR, lone LF) comes out as CR LF.
// Why a name that is not a regular file is not read: the words after "Не удалось прочитать
// файл «…»: ".
QString NotAPlainFileText();

class TextFileReader {
public:
    explicit TextFileReader(const QString& path);

    // Opens the file and settles its encoding; false (see ErrorString) when it cannot be read.
    bool Open();
    // Appends the next piece of text to `out`; false once the file is done or has failed.
    bool ReadChunk(QString& out);
    bool Failed() const { return failed_; }
    // Bytes of a UTF-8 file (with its mark or without) that were no UTF-8 and were replaced.
    qint64 ReplacedBytes() const { return replacedBytes_; }
    QString ErrorString() const { return error_.isEmpty() ? file_.errorString() : error_; }

private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Cp1251 };
    bool ReadBytes(QByteArray& buffer);

    QFile file_;
    Encoding encoding_ = Encoding::Utf8;
    QStringDecoder decoder_;
    QByteArray buffer_;
    bool pendingCr_ = false;
    bool failed_ = false;
    qint64 replacedBytes_ = 0;
    QString error_;  // why Open refused before the file was opened
};

// A whole text file, decoded as above; nullopt (with the reason in `error`) when it cannot
// be read (a pipe, a device or a socket is not read). `replacedBytes` gets how many broken
// bytes of a UTF-8 file were replaced.
std::optional<QString> ReadTextFile(const QString& path, QString* error = nullptr,
                                    qint64* replacedBytes = nullptr);

// What the user is told about replaced bytes ("в файле 1 байт не в кодировке UTF-8 …").
QString ReplacedBytesText(qint64 count);

// Every line break (CR LF, lone CR, lone LF) becomes CR LF. Text that has only CR LF
// already comes back as it is, without a copy.
QString NormalizeLineBreaks(const QString& text);

// The UTF-8 byte-order mark.
inline const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

}  // namespace skedlo
