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

// What the program wrote to its standard output or error since the last read, kept besides
// for DescribeProgram: tests read what a program writes through these, so that a failure
// still shows it.
QByteArray ReadStandardOutput(QProcess& program);
QByteArray ReadStandardError(QProcess& program);

// What a failed wait reports: how the program stands, everything it wrote (also what the test
// read already), and, while it runs, where each of its threads is (from gdb, when the machine
// has it).
QString DescribeProgram(QProcess& program);

// Held beside a started program: when the test has failed by the time it goes out of scope,
// the test's output shows the program as DescribeProgram does. A failure that no wait saw (an
// unexpected exit code, a file not written) so comes with what the program said about it,
// say a sanitizer's report at exit.
class ReportOnFailure {
public:
    explicit ReportOnFailure(QProcess& program) : program_(program) {}
    ~ReportOnFailure();
    ReportOnFailure(const ReportOnFailure&) = delete;
    ReportOnFailure& operator=(const ReportOnFailure&) = delete;

private:
    QProcess& program_;
};
