#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace vx::test {

struct Outcome {
    int status = -1;
    QByteArray out, err;
};

// The built program, as a script runs it; stdin carries the password.
inline Outcome runVexalor(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(VEXALOR_BINARY), arguments);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace vx::test
