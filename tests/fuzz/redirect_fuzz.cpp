// The addresses a sign-in browser ends at: the older flow's token is only ever the text after
// the address's own "access_token=" marker, and VK ID's redirect is taken only with this
// request's state, a code and a device id, at the redirect address.

#include "vkapi/vk_client.h"
#include "vkapi/vkid_sign_in.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString token = QStringLiteral("left over");
    TVKClient::ExtractTokenFromURL(address, token);
    const qsizetype marker = address.indexOf(QStringLiteral("access_token="));
    if (marker < 0 && !token.isEmpty()) std::abort();
    if (!token.isEmpty() && !address.contains(QStringLiteral("access_token=") + token))
        std::abort();

    TVKIDRequest request;
    request.state = QStringLiteral("Zq3state0123456789abcdefghijklm");
    request.redirectUri = QStringLiteral("http://localhost/skedlo");
    const TVKIDRedirect redirect = ParseVKIDRedirect(address, request);
    if (redirect.error.isEmpty()) {
        // The scheme and the host in any letter case, as URLs allow.
        const QUrl url(address);
        const QUrl expected(request.redirectUri);
        const bool atRedirect = url.scheme() == expected.scheme() &&
                                url.host() == expected.host() && url.port() == expected.port() &&
                                url.path() == expected.path();
        if (redirect.state != request.state || redirect.code.isEmpty() ||
            redirect.deviceId.isEmpty() || !atRedirect)
            std::abort();
    }
    return 0;
}
