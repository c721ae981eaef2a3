#include "common/stored_sign_in.h"

bool IsUsableToken(const QString& token) {
    return token.size() >= 10;
}
