#include "support/program_watch.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The end of a long output: what came last says most about where the program stands. A
// sanitizer's report at exit is the last thing written and fits.
QString Tail(const QByteArray& bytes, qsizetype chars) {
    const QString text = QString::fromUtf8(bytes);
    return text.size() <= chars ? text : QStringLiteral("…") + text.right(chars);
}

// Everything read from a program is kept on its QProcess, so that it can be shown again.
const char* const kOutputSeen = "skedloOutputSeen";
const char* const kErrorSeen = "skedloErrorSeen";
// How the program stood when it was last described: a failure is not told twice.
const char* const kDescribed = "skedloDescribed";

QByteArray ReadAndKeep(QProcess& program, QProcess::ProcessChannel channel, const char* seen) {
    program.setReadChannel(channel);
    const QByteArray bytes = program.readAll();
    program.setReadChannel(QProcess::StandardOutput);
    if (!bytes.isEmpty()) program.setProperty(seen, program.property(seen).toByteArray() + bytes);
    return bytes;
}

QString StateOf(QProcess& program) {
    if (program.state() != QProcess::NotRunning)
        return QStringLiteral("the program is still running (pid %1)").arg(program.processId());
    if (program.exitStatus() == QProcess::CrashExit) {
        // Then the exit code is the signal's number (6: SIGABRT, as a sanitizer ends it).
        return QStringLiteral("the program was ended by signal %1 (%2)")
            .arg(program.exitCode())
            .arg(program.errorString());
    }
    return QStringLiteral("the program ended with exit code %1").arg(program.exitCode());
}

}  // namespace

QByteArray ReadStandardOutput(QProcess& program) {
    return ReadAndKeep(program, QProcess::StandardOutput, kOutputSeen);
}

QByteArray ReadStandardError(QProcess& program) {
    return ReadAndKeep(program, QProcess::StandardError, kErrorSeen);
}

QString DescribeProgram(QProcess& program) {
    ReadStandardOutput(program);
    ReadStandardError(program);
    const QByteArray output = program.property(kOutputSeen).toByteArray();
    const QByteArray errors = program.property(kErrorSeen).toByteArray();
    QString text = StateOf(program);
    program.setProperty(kDescribed, text + QString::number(output.size() + errors.size()));
    text += QStringLiteral("\n--- its standard output:\n") + Tail(output, 6000) +
            QStringLiteral("\n--- its error output:\n") + Tail(errors, 20000);
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (program.state() != QProcess::NotRunning && !gdb.isEmpty()) {
        QProcess debugger;
        debugger.start(gdb, {QStringLiteral("-p"), QString::number(program.processId()),
                             QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                             QStringLiteral("thread apply all bt 30")});
        debugger.waitForFinished(60000);
        // The stacks alone: gdb's notes on symbols and libraries say nothing here.
        QStringList stacks;
        static const QRegularExpression frame(QStringLiteral("^(Thread |#)"));
        for (const QString& line :
             QString::fromUtf8(debugger.readAllStandardOutput()).split(u'\n')) {
            if (frame.match(line).hasMatch()) stacks << line;
        }
        text += QStringLiteral("\n--- its threads (gdb):\n") + stacks.join(u'\n').right(16000);
    }
    return text;
}

::testing::AssertionResult WaitWhileRunning(QProcess& program, const std::function<bool()>& done,
                                            const QString& what, int backstopMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done()) return ::testing::AssertionSuccess();
        if (program.state() == QProcess::NotRunning) {
            return ::testing::AssertionFailure()
                   << "waited for " << what.toStdString() << "; after " << timer.elapsed() / 1000.0
                   << " s, " << DescribeProgram(program).toStdString();
        }
        if (timer.elapsed() > backstopMs) {
            return ::testing::AssertionFailure()
                   << "waited " << backstopMs / 1000 << " s for " << what.toStdString() << "; "
                   << DescribeProgram(program).toStdString();
        }
        // Returns at once when the program ends, and takes in what it wrote meanwhile.
        program.waitForFinished(100);
    }
}

::testing::AssertionResult WaitForEnd(QProcess& program, int backstopMs) {
    if (program.state() == QProcess::NotRunning || program.waitForFinished(backstopMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << backstopMs / 1000 << " s for the program to end; "
           << DescribeProgram(program).toStdString();
}

ReportOnFailure::~ReportOnFailure() {
    if (!::testing::Test::HasFailure() || program_.program().isEmpty()) return;
    ReadStandardOutput(program_);
    ReadStandardError(program_);
    const QString now =
        StateOf(program_) + QString::number(program_.property(kOutputSeen).toByteArray().size() +
                                             program_.property(kErrorSeen).toByteArray().size());
    if (program_.property(kDescribed).toString() == now) return;  // a failed wait told it all
    ADD_FAILURE() << "the test failed; " << DescribeProgram(program_).toStdString();
}
