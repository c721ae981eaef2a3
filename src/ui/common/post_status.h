#pragma once

#include "queue/post_records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class PublicationEngine;
struct TOptions;

// What a row of the task list says about its post's publication.
struct TPostStatus {
    // LocalOnly: a post the user meant for VK's postponed posts that only the running
    // program will publish.
    enum Look {
        Pending,
        Publishing,
        Published,
        Failed,
        Retrying,
        Postponed,
        LocalOnly
    } look = Pending;
    // The row's words, most important first: the state itself, then what adds to it, each
    // with the punctuation that joins it to the one before. A narrow row drops them from the
    // end, never the first. Empty for a post that simply waits.
    QStringList parts;
    QString detail;              // the tool tip: VK's own message and what happens next
    bool canPublishNow = false;  // the row's publish area acts

    QString Text() const { return parts.join(QString()); }
};

TPostStatus DescribePost(const TMyVKItems& item, const PublicationEngine& engine,
                         const TOptions& options);
