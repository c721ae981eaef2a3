#pragma once

#include <QString>

// VK's limit on the text of a wall post, in characters.
inline constexpr int kWallPostTextLimit = 16384;
// Why a post whose text is longer than that is not sent (its row says it).
inline constexpr char kTextTooLongText[] = "текст длиннее 16 384 знаков — ВКонтакте не примет";

// Characters of the text as VK counts them: a line break is one, a character outside the
// Basic Multilingual Plane (most emoji) is one.
int PostTextLength(const QString& text);
