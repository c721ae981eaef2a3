#pragma once

#include <QString>

// A token this short cannot be real: the user must sign in.
bool IsUsableToken(const QString& token);
