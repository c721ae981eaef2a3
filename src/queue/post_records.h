#pragma once

#include "common/delphi_datetime.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// One attachment of a post.
struct TVKAttaches {
    QString AttachType;  // "photo" or "audio"; any other word is kept as it is
    QString FileName;    // photo: full path of the image file, uploaded when the post is published
    QString VKId;        // audio: the attachment's id on VK, sent as it is
    QString AttachName;  // audio: the name shown to the user

    friend bool operator==(const TVKAttaches&, const TVKAttaches&) = default;
};

using TVKAttachesArr = QList<TVKAttaches>;

// One scheduled post.
struct TMyVKItems {
    QString IDx;     // the entry's key within the queue, given by the queue; never stored
    QString ClubID;  // the community's numeric id, decimal, without sign
    QDate UserDate = skedlo::DateTimeNumberBaseDay();  // publication day
    QTime UserTime{0, 0, 0};                           // publication time of day, to the second
    QString UserMSG;                                   // the text; may hold line breaks
    TVKAttachesArr UserAttach;                         // in the order in which they are sent
    QString UserLink;                                  // an optional link; may be empty
    bool UserSign = false;                             // signed with the author's name
    bool Send = false;                                 // published successfully

    friend bool operator==(const TMyVKItems&, const TMyVKItems&) = default;
};

// Both records hold only Qt values that may be moved in memory as they are.
Q_DECLARE_TYPEINFO(TVKAttaches, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TMyVKItems, Q_RELOCATABLE_TYPE);
