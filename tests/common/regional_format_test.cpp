#include "common/regional_format.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using skedlo::DateTimePatterns;

TEST(RegionalFormatTest, PatternsHaveFourDigitYearsAndNoNamesOrZones) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {QLocale::Russian, QLocale::Russia, "dd.MM.yyyy", "HH:mm:ss"},
        {QLocale::English, QLocale::UnitedStates, "M/d/yyyy", "h:mm:ss AP"},
        {QLocale::German, QLocale::Germany, "dd.MM.yyyy", "HH:mm:ss"},
        {QLocale::C, QLocale::AnyTerritory, "dd.MM.yyyy", "HH:mm:ss"},
    };
    for (const Case& c : cases) {
        const DateTimePatterns p = skedlo::PatternsForLocale(QLocale(c.language, c.territory));
        EXPECT_EQ(p.shortDate, QString::fromLatin1(c.date)) << c.date;
        EXPECT_EQ(p.longTime, QString::fromLatin1(c.time)) << c.time;
    }
}

TEST(RegionalFormatTest, FormatsNumbers) {
    const QDate date(2026, 5, 5);
    EXPECT_EQ(skedlo::FormatDate(date, "dd.MM.yyyy"), QStringLiteral("05.05.2026"));
    EXPECT_EQ(skedlo::FormatDate(date, "M/d/yyyy"), QStringLiteral("5/5/2026"));
    EXPECT_EQ(skedlo::FormatTime(QTime(9, 5, 7), "HH:mm:ss"), QStringLiteral("09:05:07"));
    EXPECT_EQ(skedlo::FormatTime(QTime(0, 5, 7), "h:mm:ss AP"), QStringLiteral("12:05:07 AM"));
    EXPECT_EQ(skedlo::FormatTime(QTime(13, 5, 7), "h:mm:ss AP"), QStringLiteral("1:05:07 PM"));
}

TEST(RegionalFormatTest, ReadsStoredDatesLeniently) {
    const DateTimePatterns ru{"dd.MM.yyyy", "HH:mm:ss"};
    const DateTimePatterns us{"M/d/yyyy", "h:mm:ss AP"};
    struct Case {
        const DateTimePatterns* patterns;
        const char* text;
        QDate expected;  // invalid: does not convert
    };
    const Case cases[] = {
        {&ru, "05.05.2026", QDate(2026, 5, 5)},
        {&ru, "5.5.2026", QDate(2026, 5, 5)},
        {&ru, " 05.05.26 ", QDate(2026, 5, 5)},
        {&ru, "2026-05-05", QDate(2026, 5, 5)},
        {&us, "5/31/2026", QDate(2026, 5, 31)},
        {&us, "31.05.2026", QDate(2026, 5, 31)},  // the dd.MM.yyyy fallback
        {&ru, "31.02.2026", QDate()},
        {&ru, "abc", QDate()},
        {&ru, "", QDate()},
        {&ru, "05.05.2026 12:00", QDate()},
    };
    for (const Case& c : cases) {
        const auto got = skedlo::ReadStoredDate(QString::fromLatin1(c.text), *c.patterns);
        EXPECT_EQ(got.value_or(QDate()), c.expected) << c.text;
    }
}

TEST(RegionalFormatTest, ReadsStoredTimesLeniently) {
    const DateTimePatterns ru{"dd.MM.yyyy", "HH:mm:ss"};
    const DateTimePatterns us{"M/d/yyyy", "h:mm:ss AP"};
    struct Case {
        const DateTimePatterns* patterns;
        const char* text;
        QTime expected;
    };
    const Case cases[] = {
        {&ru, "09:05:07", QTime(9, 5, 7)},    {&ru, "9:05:07", QTime(9, 5, 7)},
        {&ru, "23:59:59", QTime(23, 59, 59)}, {&ru, "21:00", QTime(21, 0)},
        {&us, "12:05:07 AM", QTime(0, 5, 7)}, {&us, "1:05:07 pm", QTime(13, 5, 7)},
        {&us, "13:05:07", QTime(13, 5, 7)},   {&ru, "24:00:00", QTime()},
        {&ru, "12:60:00", QTime()},           {&ru, "noon", QTime()},
    };
    for (const Case& c : cases) {
        const auto got = skedlo::ReadStoredTime(QString::fromLatin1(c.text), *c.patterns);
        EXPECT_EQ(got.value_or(QTime()), c.expected) << c.text;
    }
}

}  // namespace
