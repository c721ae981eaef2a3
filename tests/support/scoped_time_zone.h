#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The local time zone is this one (an Olson name such as "Europe/Berlin") while the object
// lives; the previous one comes back after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            qputenv("TZ", before_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_;
    QByteArray before_;
};
