#pragma once

#include <QString>

// Scrambles the sign-in data kept in the settings (token, password): Base64, a XOR with
// the product's key, Base64 again, then "+", "/" and "=" replaced by the product's three
// replacement characters. It keeps the values from being read at a glance; it is not
// encryption. Text is taken one UTF-16 unit per byte: units above U+00FF become "?".
class TCrypter {
public:
    TCrypter(QString key, QString replacements);

    // The scrambler of the product settings "CrypterKey" and "CrypterReplacements".
    static TCrypter FromSettings();

    // A key of ASCII letters and digits, and three distinct replacement characters that
    // Base64 text cannot hold. An unusable scrambler stores and restores nothing.
    bool IsUsable() const { return usable_; }

    QString EncPass(const QString& Text) const;
    QString DecPass(const QString& Text) const;

    static QString XOREncText(const QString& Text, const QString& Key);
    QString PrepareToBase64(const QString& Text) const;
    QString PrepareFromBase64(const QString& Text) const;
    // Count + 1 random letters and digits; empty for a count of 0 or less.
    static QString GenRNDPass(int Count);

private:
    QString key_;
    QString replacements_;
    bool usable_ = false;
};
