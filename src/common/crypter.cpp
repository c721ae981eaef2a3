#include "common/crypter.h"

#include "common/product_config.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace {

const QString kBase64Specials = QStringLiteral("+/=");

QByteArray ToBytes(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[i] = unit < 256 ? char(unit) : '?';
    }
    return bytes;
}

QString FromBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

bool IsBase64Char(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'+' || c == u'/';
}

// Characters outside the alphabet are passed over and an incomplete last group is dropped,
// so malformed stored text decodes to some other text instead of failing.
QByteArray DecodeBase64(const QString& text) {
    QByteArray clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (IsBase64Char(c) || c == u'=') clean.append(char(c.unicode()));
    }
    clean.truncate(clean.size() - clean.size() % 4);
    return QByteArray::fromBase64(clean);
}

}  // namespace

TCrypter::TCrypter(QString key, QString replacements)
    : key_(std::move(key)), replacements_(std::move(replacements)) {
    bool keyOk = !key_.isEmpty();
    for (QChar c : key_) keyOk = keyOk && c.unicode() < 128 && c.isLetterOrNumber();
    bool replacementsOk = replacements_.size() == 3 && replacements_[0] != replacements_[1] &&
                          replacements_[0] != replacements_[2] &&
                          replacements_[1] != replacements_[2];
    for (QChar c : replacements_) {
        replacementsOk = replacementsOk && !IsBase64Char(c) && c != u'=' && !c.isSpace();
    }
    usable_ = keyOk && replacementsOk;
}

TCrypter TCrypter::FromSettings() {
    return TCrypter(ProductSetting(QStringLiteral("CrypterKey")),
                    ProductSetting(QStringLiteral("CrypterReplacements")));
}

QString TCrypter::XOREncText(const QString& Text, const QString& Key) {
    if (Key.isEmpty()) return Text;
    QString result(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        result[i] = QChar(char16_t(Text[i].unicode() ^ Key[i % Key.size()].unicode()));
    }
    return result;
}

QString TCrypter::PrepareToBase64(const QString& Text) const {
    QString result = Text;
    for (int i = 0; i < 3; ++i) result.replace(kBase64Specials[i], replacements_[i]);
    return result;
}

QString TCrypter::PrepareFromBase64(const QString& Text) const {
    QString result = Text;
    for (int i = 0; i < 3; ++i) result.replace(replacements_[i], kBase64Specials[i]);
    return result;
}

QString TCrypter::EncPass(const QString& Text) const {
    if (Text.isEmpty() || !usable_) return {};
    const QString once = FromBytes(ToBytes(Text).toBase64());
    const QString mixed = XOREncText(once, key_);
    return PrepareToBase64(FromBytes(ToBytes(mixed).toBase64()));
}

QString TCrypter::DecPass(const QString& Text) const {
    if (Text.isEmpty() || !usable_) return {};
    const QString mixed = FromBytes(DecodeBase64(PrepareFromBase64(Text)));
    const QString once = XOREncText(mixed, key_);
    return FromBytes(DecodeBase64(once));
}

QString TCrypter::GenRNDPass(int Count) {
    if (Count <= 0) return {};
    static const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString result;
    result.reserve(Count + 1);
    for (int i = 0; i <= Count; ++i) {
        result += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    }
    return result;
}
