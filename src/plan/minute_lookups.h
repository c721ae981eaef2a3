#pragma once

#include "plan/posting_slots.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

class TMyPostHistory;

// What a dialog that plans one post may know of the others: the minutes a community's posts
// hold (for its free slots) and the question a second post at one minute asks (empty when the
// minute is free). Made from the queue by whoever opens the dialog; the dialog holds these,
// never the queue, and changes nothing.
struct TMinuteLookups {
    std::function<plan::TTakenMinutes(const QString& clubId, const QString& except)> taken;
    std::function<QString(const QString& clubId, QDate day, QTime time, const QString& except)>
        clash;

    TMinuteLookups() = default;
    // The lookups of this queue, which must outlive them.
    TMinuteLookups(const TMyPostHistory& queue);  // NOLINT(google-explicit-constructor)
};
