// The HTTP client of the program, in a module loaded with the first exchange (see
// http_transport.h): libcurl over the system's TLS.

#include "vkapi/http_transport.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <memory>
#include <mutex>

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenSSL gets no exit handler of its own. Qt's threads are detached: one that has just
        // made an exchange may still be ending, its thread-local destructors not yet run, while
        // the program exits (QThread::wait() returns before they run). The handler would delete
        // OpenSSL's thread-local keys under it, so that thread's state was never freed (which
        // LeakSanitizer reports, ending the program with SIGABRT) and a thread still in OpenSSL
        // would use what the handler freed. The process's end frees it all the same.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct TBodyTarget {
    QByteArray* body;
    qint64 limit;  // 0: any size
};

size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<TBodyTarget*>(target);
    // A body past its limit ends the exchange at once (the write fails).
    if (body->limit > 0 && body->body->size() + qint64(size * count) > body->limit) return 0;
    body->body->append(data, qsizetype(size * count));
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
QByteArray TrustBundle(CURL* curl, const QString& extraPath) {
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

// Why an exchange got no response, in the words of the program's messages and log (libcurl's
// own texts are English).
QString FailureText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QStringLiteral("адрес сервера не найден");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("сервер не принимает соединение");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("время ожидания ответа истекло");
        case CURLE_GOT_NOTHING:
            return QStringLiteral("сервер закрыл соединение, ничего не ответив");
        case CURLE_SEND_ERROR:
            return QStringLiteral("запрос не удалось отправить: соединение прервано");
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return QStringLiteral("ответ прерван: соединение закрыто посреди ответа");
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("защищённое соединение не установлено");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return QStringLiteral("сертификат сервера не подтверждён");
        case CURLE_ABORTED_BY_CALLBACK:
            return QStringLiteral("обмен прерван: программа завершает работу");
        case CURLE_WRITE_ERROR:
            return QStringLiteral("ответ длиннее допустимого");
        case CURLE_READ_ERROR:
            return QStringLiteral("файл для отправки не читается");
        case CURLE_TOO_MANY_REDIRECTS:
            return QStringLiteral("слишком много перенаправлений");
        case CURLE_OUT_OF_MEMORY:
            return QStringLiteral("не хватает памяти");
        default:
            return QStringLiteral("сбой соединения (код %1)").arg(int(code));
    }
}

// Gives up a transfer once the program asks for it.
int CancelTransfer(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

THttpExchange Perform(CURL* curl, const QString& url, const THttpTimeouts& timeouts,
                      const QString& trustedCertFile) {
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
    TBodyTarget body{&exchange.body, timeouts.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange.headerLines);
    if (timeouts.cancel != nullptr) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelTransfer);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, timeouts.cancel);
    }
    const QByteArray bundle = TrustBundle(curl, trustedCertFile);
    curl_blob blob{const_cast<char*>(bundle.constData()), size_t(bundle.size()), CURL_BLOB_NOCOPY};
    if (!bundle.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        exchange.error = FailureText(code);
        exchange.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        exchange.headerLines.clear();
        exchange.body.clear();
        return exchange;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.status);
    exchange.responded = true;
    return exchange;
}

int BeforeSend(void* clientp, char*, char*, int, int) {
    const auto* call = static_cast<const THttpCall*>(clientp);
    call->beforeSend(call->beforeSendContext);
    return CURL_PREREQFUNC_OK;
}

THttpExchange PerformCall(const THttpCall& call) {
    InitCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl) return {false, 0, {}, {}, QStringLiteral("сетевой клиент не запускается")};
    if (call.beforeSend != nullptr) {
        curl_easy_setopt(curl.get(), CURLOPT_PREREQFUNCTION, BeforeSend);
        curl_easy_setopt(curl.get(), CURLOPT_PREREQDATA, &call);
    }
    // Kept alive until the exchange is done.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(nullptr, curl_mime_free);
    switch (call.kind) {
        case THttpCall::Plain:
            if (call.method != "GET")
                curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, call.method.constData());
            break;
        case THttpCall::Form:
            curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(call.form.size()));
            curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, call.form.constData());
            // The whole form goes at once, without waiting for a "100 Continue".
            headers.reset(curl_slist_append(nullptr, "Expect:"));
            curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
            break;
        case THttpCall::File: {
            mime.reset(curl_mime_init(curl.get()));
            for (qsizetype i = 0; i < call.filePaths.size(); ++i) {
                const QString& path = call.filePaths[i];
                curl_mimepart* part = curl_mime_addpart(mime.get());
                const QByteArray field = "file" + QByteArray::number(i + 1);
                curl_mime_name(part, field.constData());
                // Read from the disk as it goes out: five photos of 50 MB are never held in
                // memory at once.
                if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK) {
                    return {false, 0, {}, {}, QStringLiteral("файл «%1» не читается").arg(path)};
                }
                curl_mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
                curl_mime_type(part, call.fileTypes.value(i).constData());
            }
            curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
            curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(curl.get(), CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
            break;
        }
    }
    return Perform(curl.get(), call.url, call.timeouts, call.trustedCertFile);
}

}  // namespace

extern "C" Q_DECL_EXPORT void skedlo_perform_http_call(const THttpCall* call,
                                                       THttpExchange* exchange) {
    *exchange = PerformCall(*call);
}
