#pragma once

#include <QString>

// Settings of the product rather than of the user: hosts (VKApiHost, VKOAuthHost,
// VKWebHost, VKIDHost, MakerMainHost, MakerFreeHost), VKApiVersion, VKApiCallsPerSecond,
// VKSignInFlow,
// VKIDRedirectUri, VKIDScope, VKImageHosts, VKAppId, VKAppSecret,
// CommunityScreenName, AuthorLine, AuthorCaption, CrypterKey, CrypterReplacements and
// TrustedCertFile. Their defaults come from the product configuration file
// "skedlo-product.conf", looked for beside the program (build folder) and in
// ../share/skedlo (installed); a text value of the same name in the user's settings
// file overrides the default.
QString ProductSetting(const QString& name);

// Makes the program read this product configuration file instead of looking for one;
// an empty path goes back to looking.
void SetProductConfigFile(const QString& path);
