#include "vkapi/http_request.h"

#include "common/product_config.h"
#include "common/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    auto* lines = static_cast<QList<QByteArray>*>(target);
    QByteArray line(data, qsizetype(size * count));
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // A redirect followed by the upload client starts a new response: keep only the last.
    if (line.startsWith("HTTP/")) lines->clear();
    if (!line.isEmpty()) lines->append(line);
    return size * count;
}

// The system's certificates plus the product's trusted file, as one PEM bundle. Empty when
// nothing is added, so libcurl uses the system store as it is. Made once for each version
// of the trusted file, not at every request.
QByteArray TrustBundle(CURL* curl) {
    const QString extraPath = ProductSetting(QStringLiteral("TrustedCertFile"));
    if (extraPath.isEmpty()) return {};
    const QFileInfo extraInfo(extraPath);
    const QString version = extraPath + u'|' +
                            QString::number(extraInfo.lastModified().toMSecsSinceEpoch()) + u'|' +
                            QString::number(extraInfo.size());
    static std::mutex mutex;
    static QString cachedVersion;
    static QByteArray cachedBundle;
    std::lock_guard lock(mutex);
    if (version == cachedVersion) return cachedBundle;
    QFile extra(extraPath);
    if (!extra.open(QIODevice::ReadOnly)) return {};
    QByteArray bundle;
    char* systemPath = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemPath);
    for (const QString& path : {systemPath ? QString::fromLocal8Bit(systemPath) : QString(),
                                QStringLiteral("/etc/ssl/certs/ca-certificates.crt")}) {
        QFile system(path);
        if (!path.isEmpty() && system.open(QIODevice::ReadOnly)) {
            bundle = system.readAll();
            break;
        }
    }
    bundle += '\n';
    bundle += extra.readAll();
    cachedVersion = version;
    cachedBundle = bundle;
    return bundle;
}

// Gives up a transfer once the program asks for it.
int CancelTransfer(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

THttpExchange Perform(CURL* curl, const QString& url, const THttpTimeouts& timeouts) {
    THttpExchange exchange;
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange.headerLines);
    if (timeouts.cancel != nullptr) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelTransfer);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, timeouts.cancel);
    }
    const QByteArray bundle = TrustBundle(curl);
    curl_blob blob{const_cast<char*>(bundle.constData()), size_t(bundle.size()), CURL_BLOB_NOCOPY};
    if (!bundle.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        exchange.error = QString::fromUtf8(curl_easy_strerror(code));
        exchange.headerLines.clear();
        exchange.body.clear();
        return exchange;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.status);
    exchange.responded = true;
    return exchange;
}

QString DecodeBody(const QByteArray& body) {
    if (body.isEmpty()) return {};
    QString text;
    if (body.startsWith(skedlo::kUtf8Bom)) {
        text = QString::fromUtf8(body.sliced(3));
    } else if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(body.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        text = decoder.decode(body.sliced(2));
    } else {
        text = QString::fromUtf8(body);  // what VK sends
    }
    text = skedlo::NormalizeLineBreaks(text);
    if (!text.endsWith(QStringLiteral("\r\n"))) text += QStringLiteral("\r\n");
    return text;
}

}  // namespace

THttpExchange PerformHttpRequest(const QString& method, const QString& url,
                                 const THttpTimeouts& timeouts) {
    InitCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl) return {false, 0, {}, {}, QStringLiteral("no HTTP client")};
    const QByteArray verb = method.toUpper().toLatin1();
    if (verb != "GET") curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, verb.constData());
    return Perform(curl.get(), url, timeouts);
}

THttpExchange PostFormHttp(const QString& url, const QByteArray& form,
                           const THttpTimeouts& timeouts) {
    InitCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl) return {false, 0, {}, {}, QStringLiteral("no HTTP client")};
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(form.size()));
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form.constData());
    // The whole form goes at once, without waiting for a "100 Continue".
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
        curl_slist_append(nullptr, "Expect:"), curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    return Perform(curl.get(), url, timeouts);
}

THttpExchange PostFileHttp(const QString& url, const QString& filePath,
                           const THttpTimeouts& timeouts) {
    InitCurlOnce();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {false, 0, {}, {}, QStringLiteral("cannot read %1").arg(filePath)};
    }
    const QByteArray content = file.readAll();
    CurlHandle curl(curl_easy_init());
    if (!curl) return {false, 0, {}, {}, QStringLiteral("no HTTP client")};
    curl_mime* mime = curl_mime_init(curl.get());
    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mimeOwner(mime, curl_mime_free);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, "file1");
    curl_mime_data(part, content.constData(), size_t(content.size()));
    curl_mime_filename(part, QFileInfo(filePath).fileName().toUtf8().constData());
    const QByteArray type = QMimeDatabase().mimeTypeForFile(filePath).name().toLatin1();
    curl_mime_type(part, type.constData());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
    return Perform(curl.get(), url, timeouts);
}

void SendHTTPRequest(const QString& Method, const QString& URL, QString& Result,
                     const THttpTimeouts& timeouts) {
    const THttpExchange exchange = PerformHttpRequest(Method, URL, timeouts);
    if (!exchange.responded) {
        Result = QStringLiteral("500");
        return;
    }
    switch (exchange.status) {
        case 301:
        case 302:
        case 307:
            Result = QString::fromLatin1(exchange.headerLines.value(0));
            for (const QByteArray& line : exchange.headerLines) {
                if (line.contains("Location")) {
                    Result = QString::fromLatin1(line);
                    break;
                }
            }
            return;
        case 500:
            Result = QStringLiteral("500");
            for (const QByteArray& line : exchange.headerLines) {
                Result += QString::fromLatin1(line) + QStringLiteral("\r\n");
            }
            return;
        case 404:
            Result = QStringLiteral("404");
            return;
        case 400:
            Result = QStringLiteral("400");
            return;
        default:
            Result = DecodeBody(exchange.body);
    }
}

QString EncodeURLParam(const QByteArray& Data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(Data.size() * 3);
    for (char c : Data) {
        const auto b = static_cast<unsigned char>(c);
        const bool passes = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                            (b >= '0' && b <= '9') || (b != 0 && std::strchr("-_~!$'()*,;:/", b));
        if (passes) {
            result += QLatin1Char(char(b));
        } else {
            result += QLatin1Char('%');
            result += QLatin1Char(kHex[b >> 4]);
            result += QLatin1Char(kHex[b & 15]);
        }
    }
    return result;
}
