#pragma once

#include "common/regional_format.h"
#include "queue/post_records.h"

#include <QDateTime>
#include <QString>

// How the program names one post where a list row is not at hand (the work log): by its
// community, its planned time and the first words of its text, all on one line, so that a
// reader finds the post in the list without knowing the queue's keys.

// The community: «name» (id) when its name is known, the id alone otherwise.
QString CommunityNaming(const QString& clubId, const QString& clubName);

// The first words of a text: its first line that holds more than blanks, blanks run
// together, cut after about kExcerptLength characters; "…" ends it when more text follows.
// Empty when the text holds only blanks.
inline constexpr int kExcerptLength = 40;
QString TextExcerpt(const QString& text);

// "запись сообщества «name» (id) на <date> <time>, текст «first words…»", or
// "…, без текста".
QString PostNaming(const QString& clubId, const QString& clubName, const QDateTime& planned,
                   const QString& text,
                   const skedlo::DateTimePatterns& patterns = skedlo::SystemPatterns());

// A queued post, its community named as last known (TCommunityNames); `clubId` stands for
// the post's own community when set (where VK holds a post it may be another).
QString PostNaming(const TMyVKItems& post, const QString& clubId = {});

// The post as a question about it shows it, one fact a line: "Сообщество: …", "Время: …",
// "Текст: «…»" (the first 60 characters of its text on one line, or "без текста"). The time is
// where the post stands: a published post's is when it went out.
QString PostSummaryLines(const TMyVKItems& post);
