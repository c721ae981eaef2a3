// Waiting on a started program as a user waits on it: for what it should do, or for it to
// end, whichever comes first. A time limit is only a backstop against a hang; when it is
// reached, the failure says what the program was doing.
#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// The backstop for every wait on a started program: far above any start seen, also under the
// sanitizers on a loaded machine.
constexpr int kProgramBackstopMs = 180000;

// Waits until `done` holds, checking it again whenever the program writes, ends or 100 ms
// pass. Fails when the program ends first or the backstop passes, with what it saw.
::testing::AssertionResult WaitWhileRunning(QProcess& program, const std::function<bool()>& done,
                                            const QString& what,
                                            int backstopMs = kProgramBackstopMs);

// Waits for the program to end (after SIGTERM, say).
::testing::AssertionResult WaitForEnd(QProcess& program, int backstopMs = kProgramBackstopMs);

// What a failed wait reports: how the program stands, what it wrote, and, while it runs, where
// each of its threads is (from gdb, when the machine has it).
QString DescribeProgram(QProcess& program);
