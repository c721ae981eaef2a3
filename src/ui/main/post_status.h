#pragma once

#include "queue/post_records.h"

#include <QDateTime>
#include <QString>

class PublicationEngine;

// What a row of the task list says about its post's publication.
struct TPostStatus {
    enum Look { Pending, Publishing, Published, Failed, Retrying, Postponed } look = Pending;
    QString text;                // one line for the row; empty for a post that simply waits
    QString detail;              // the tool tip: VK's own message and what happens next
    bool canPublishNow = false;  // the row's publish area acts
};

TPostStatus DescribePost(const TMyVKItems& item, const PublicationEngine& engine);
