// The post's table: the document people read says what the code does, and the rules that keep
// a post VK holds from being sent twice hold in every cell.

#include "publish/post_lifecycle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

namespace {

using namespace lifecycle;

// The states in which VK has a copy of the post under its own id. The double-sending test below
// walks just this list, so a new state in which VK holds a copy has to be added here too, or its
// row goes unchecked.
constexpr TLife kVKHolds[] = {TLife::Postponed, TLife::EditPending, TLife::TakingBack,
                              TLife::Deleting};

// Splitting at the bars leaves an empty piece before the first bar and another after the last, and
// both are dropped: "| a | b |" splits into "", " a ", " b ", "" and comes back as "a", "b". The
// line must have a bar at both ends; without the closing one its last real cell would be lost.
QStringList Cells(const QString& line) {
    QStringList cells = line.split(u'|');
    cells.removeFirst();
    cells.removeLast();
    for (QString& cell : cells) cell = cell.trimmed();
    return cells;
}

// The document's rows, by event name; the header row under "header".
QHash<QString, QStringList> DocumentRows() {
    QFile file(QStringLiteral(SKEDLO_SOURCE_DIR "/docs/post-lifecycle.md"));
    // An unreadable document gives no rows, which the test reports as a missing table.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QHash<QString, QStringList> rows;
    bool inTable = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"| event |")) {
            inTable = true;
            // The "event" caption is cut off, so that index l in the header and in each row means
            // state number l.
            rows.insert(QStringLiteral("header"), Cells(line).mid(1));
            continue;
        }
        if (!inTable) continue;
        // The first line without a leading bar ends the table, so a later table in the document is
        // not mixed in.
        if (!line.startsWith(u'|')) break;
        // The separator row must not become an entry: the test compares the number of rows with
        // the number of events plus the header.
        if (line.startsWith(u"| ---")) continue;
        const QStringList cells = Cells(line);
        rows.insert(cells.value(0).remove(u'`'), cells.mid(1));
    }
    return rows;
}

// Builds the whole table from the code in the document's own layout. The test prints it on a
// mismatch, ready to be pasted into the document.
QString ExpectedTable() {
    QString text = QStringLiteral("| event |");
    for (int l = 0; l < kLifeCount; ++l) text += u' ' + NameOf(TLife(l)) + QStringLiteral(" |");
    text += QStringLiteral("\n| --- |") + QStringLiteral(" --- |").repeated(kLifeCount) + u'\n';
    for (int e = 0; e < kEventCount; ++e) {
        text += QStringLiteral("| `") + NameOf(TLifeEvent(e)) + QStringLiteral("` |");
        for (int l = 0; l < kLifeCount; ++l)
            text += u' ' + CellText(TLife(l), TLifeEvent(e)) + QStringLiteral(" |");
        text += u'\n';
    }
    return text;
}

TEST(PostLifecycleTest, TheDocumentHoldsTheCodesTableCellForCell) {
    const QHash<QString, QStringList> rows = DocumentRows();
    ASSERT_FALSE(rows.isEmpty()) << "docs/post-lifecycle.md has no table";
    QStringList states;
    for (int l = 0; l < kLifeCount; ++l) states << NameOf(TLife(l));
    // The size check catches a row for an event the code does not have, which the loop over the
    // code's events would never look up.
    bool same = rows.value(QStringLiteral("header")) == states && rows.size() == kEventCount + 1;
    for (int e = 0; e < kEventCount; ++e) {
        const QStringList cells = rows.value(NameOf(TLifeEvent(e)));
        for (int l = 0; l < kLifeCount; ++l) {
            // A missing row or a short one yields empty strings here, so it shows up as a
            // difference and not as an index out of range.
            if (cells.value(l) == CellText(TLife(l), TLifeEvent(e))) continue;
            same = false;
            ADD_FAILURE() << NameOf(TLifeEvent(e)).toStdString() << " in "
                          << NameOf(TLife(l)).toStdString() << ": the document says «"
                          << cells.value(l).toStdString() << "», the code «"
                          << CellText(TLife(l), TLifeEvent(e)).toStdString() << "»";
        }
    }
    EXPECT_TRUE(same) << "The table as the code has it:\n" << ExpectedTable().toStdString();
}

TEST(PostLifecycleTest, APostVKHoldsBecomesLocalOnlyWhenVKProvedItHasNoCopy) {
    for (const TLife from : kVKHolds) {
        for (int e = 0; e < kEventCount; ++e) {
            const auto cell = Transition(from, TLifeEvent(e));
            // No cell means the table has no transition for this pair, so there is nothing to hold
            // to the rule.
            if (!cell) continue;
            const bool local = cell->to == TLife::Pending || cell->to == TLife::Failed;
            // A take-back VK confirmed, or a copy VK says was deleted in its own interface.
            const bool proved = (cell->actions & ClearCopy) != 0 ||
                                cell->event == TLifeEvent::FoundDeletedInVK;
            // Reads as "local implies proved": a cell leading to any other state passes whatever
            // its actions are.
            EXPECT_TRUE(!local || proved)
                << NameOf(from).toStdString() << " + " << NameOf(TLifeEvent(e)).toStdString()
                << " makes it a local post";
            // Nothing VK holds is handed off or sent as a new post.
            EXPECT_NE(cell->then, TThen::Post) << NameOf(from).toStdString();
            EXPECT_NE(cell->then, TThen::Resume) << NameOf(from).toStdString();
        }
    }
}

TEST(PostLifecycleTest, EveryJobFailureSaysWhatFailedAndEveryOutcomeIsKept) {
    for (int l = 0; l < kLifeCount; ++l) {
        for (int e = 0; e < kEventCount; ++e) {
            const auto cell = Transition(TLife(l), TLifeEvent(e));
            if (!cell) continue;
            const QString event = NameOf(cell->event);
            // Failures are recognised by how the event's name ends. A new failure event with
            // another ending would slip past this check, so keep to these endings or extend the
            // list.
            const bool failure = event.endsWith(u"Transient") || event.endsWith(u"Permanent") ||
                                 event.endsWith(u"Refused") || event.endsWith(u"Unknown") ||
                                 event.endsWith(u"SignIn");
            const unsigned says = KeepFailure | NoteUnknown | NoteEditRefused | NoteNotDeleted;
            if (failure) {
                // Any one of the four notes is enough.
                EXPECT_NE(cell->actions & says, 0u) << NameOf(TLife(l)).toStdString() << " + "
                                                    << event.toStdString();
            }
            // A post VK published carries VK's id; a copy VK holds is kept with its id.
            if (cell->to == TLife::Published && TLife(l) != TLife::Published) {
                EXPECT_TRUE(cell->actions & MarkPublished) << event.toStdString();
            }
            // The two ways a hand-off succeeds: VK answered, or the post was found there later.
            // Both must store the copy.
            if (cell->event == TLifeEvent::HandOffOk || cell->event == TLifeEvent::HandOffFound) {
                EXPECT_TRUE(cell->actions & TakeCopy);
            }
        }
    }
}

TEST(PostLifecycleTest, WhatIsStoredReadsBackAsTheSameState) {
    for (int l = 0; l < kLifeCount; ++l) {
        TMyVKItems item;
        SetLife(item, TLife(l));
        // The item alone is not enough for LifeOf: whether a deletion is under way is passed
        // beside it, true for that one state.
        const bool deleting = TLife(l) == TLife::Deleting;
        EXPECT_EQ(LifeOf(item, deleting), TLife(l)) << NameOf(TLife(l)).toStdString();
        // Send has to agree with State after every SetLife.
        EXPECT_EQ(item.Send, IsSentState(item.State));
    }
    // A hand-off VK refused stays refused while the post waits for its time.
    TMyVKItems refused;
    // The refusal is set before SetLife, so the check proves that going to Pending does not wipe
    // it.
    refused.HandOff = THandOff::Refused;
    SetLife(refused, TLife::Pending);
    EXPECT_EQ(refused.HandOff, THandOff::Refused);
}

}  // namespace
