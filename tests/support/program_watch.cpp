#include "support/program_watch.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The end of a long output: what came last says most about where the program stands.
QString Tail(const QByteArray& bytes, qsizetype chars = 6000) {
    const QString text = QString::fromUtf8(bytes);
    return text.size() <= chars ? text : QStringLiteral("…") + text.right(chars);
}

}  // namespace

QString DescribeProgram(QProcess& program) {
    QString text;
    if (program.state() == QProcess::NotRunning) {
        text += program.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral("the program crashed (%1)").arg(program.errorString())
                    : QStringLiteral("the program ended with exit code %1").arg(program.exitCode());
    } else {
        text += QStringLiteral("the program is still running (pid %1)").arg(program.processId());
    }
    text += QStringLiteral("\n--- its standard output:\n") + Tail(program.readAllStandardOutput()) +
            QStringLiteral("\n--- its error output:\n") + Tail(program.readAllStandardError());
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
