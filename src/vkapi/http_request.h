#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// How long an exchange may take. A time-out counts as no response.
struct THttpTimeouts {
    long connectSeconds = 15;
    long totalSeconds = 60;  // an API call; a photo upload gets 300
    // When set and true, a running exchange is given up (the program is ending).
    const std::atomic<bool>* cancel = nullptr;
    // A body longer than this gives the exchange up (no response); 0: any length.
    qint64 maxBodyBytes = 0;
};

// What came back from one HTTP exchange.
struct THttpExchange {
    bool responded = false;  // a status line arrived and the exchange completed
    long status = 0;
    QList<QByteArray> headerLines;  // status line first, without line ends
    QByteArray body;
    QString error;          // why there was no response, in Russian
    bool timedOut = false;  // no response in the time allowed
};

// One GET (or the given method) for a complete URL. TLS peers are checked against the
// system's certificates plus the product setting TrustedCertFile. No redirect is followed,
// no cookie, referer, User-Agent or proxy is used.
THttpExchange PerformHttpRequest(const QString& method, const QString& url,
                                 const THttpTimeouts& timeouts = {});

// A POST whose body is an application/x-www-form-urlencoded form; no redirect is followed.
// `beforeSend`: called once the connection stands, just before the request goes out.
THttpExchange PostFormHttp(const QString& url, const QByteArray& form,
                           const THttpTimeouts& timeouts = {},
                           const std::function<void()>& beforeSend = {});

// A multipart/form-data POST with one file part named "file1"; redirects are followed.
THttpExchange PostFileHttp(const QString& url, const QString& filePath,
                           const THttpTimeouts& timeouts);
// The same with several files, as the parts "file1" ... "fileN" in this order.
THttpExchange PostFilesHttp(const QString& url, const QStringList& filePaths,
                            const THttpTimeouts& timeouts);

// The whole outcome of a GET folded into one text: the body (decoded, every line ended by
// CR LF); for a redirect its "Location" header line (or the status line); "500" followed by
// the header lines for status 500 and alone when there was no response; "404"; "400".
void SendHTTPRequest(const QString& Method, const QString& URL, QString& Result,
                     const THttpTimeouts& timeouts = {});

// Percent-encodes bytes for a URL query value: letters, digits and - _ ~ ! $ ' ( ) * , ; : /
// pass; every other byte becomes "%" and two uppercase hex digits. A "?" is encoded too:
// it is legal inside a query, but some servers refuse a request line with a second one.
QString EncodeURLParam(const QByteArray& Data);
