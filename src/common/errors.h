#pragma once

#include <QString>

#include <stdexcept>

// Errors that reach the user as a message with their text.
class EAppError : public std::runtime_error {
public:
    explicit EAppError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString Text() const { return QString::fromStdString(what()); }
};

// A stored text that does not convert to the value it stands for (a date, a time, a flag).
class EConvertError : public EAppError {
    using EAppError::EAppError;
};

// A file that cannot be read or written.
class EFileError : public EAppError {
    using EAppError::EAppError;
};

// A settings value stored as another kind than the reader expects.
class ESettingsReadError : public EAppError {
    using EAppError::EAppError;
};
