#include "common/web_links.h"

#include <QProcess>
#include <QUrl>

namespace skedlo {
namespace {

std::function<bool(const QString&)>& UrlOpener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

std::function<bool(const QString&, const QStringList&)>& ProgramStarter() {
    static std::function<bool(const QString&, const QStringList&)> starter =
        [](const QString& program, const QStringList& args) {
            return QProcess::startDetached(program, args);
        };
    return starter;
}

}  // namespace

void SetUrlOpener(std::function<bool(const QString&)> opener) {
    UrlOpener() = std::move(opener);
}

void SetProgramStarter(std::function<bool(const QString&, const QStringList&)> starter) {
    ProgramStarter() = std::move(starter);
}

}  // namespace skedlo

bool OpenURL(const QString& URL) {
    const QUrl url(URL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return false;
    const QString address = url.toString(QUrl::FullyEncoded);
    if (const auto& opener = skedlo::UrlOpener(); opener && opener(address)) return true;
    // The address goes to the helper as one argument; no shell sees it.
    return skedlo::ProgramStarter()(QStringLiteral("xdg-open"), {address});
}
