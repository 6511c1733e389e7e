#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace vx::test {

struct Outcome {
    int status = -1;
    QByteArray out, err;
};

// The built program, as a script runs it; stdin carries the password. The status is -1 when the
// process ended by a signal or did not end.
inline Outcome runVexalor(const QStringList& arguments, const QByteArray& input = {},
                          const QString& workingDirectory = {})
{
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(VEXALOR_BINARY), arguments);
    p.write(input);
    p.closeWriteChannel();
    const bool ended = p.waitForFinished(30000);
    return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace vx::test
