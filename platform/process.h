// Runs one command line as a child process, without a shell.
#pragma once

#include "exceptions.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class EProcess : public Exception
{
public:
    using Exception::Exception;
    const char *ClassName() const override { return "EProcess"; }
};

enum TProcessOption {
    poWaitOnExit = 0x1,
};
Q_DECLARE_FLAGS(TProcessOptions, TProcessOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProcessOptions)

class TProcess
{
public:
    TProcess() = default;
    TProcess(const TProcess &) = delete;
    TProcess &operator=(const TProcess &) = delete;

    const QString &CommandLine() const { return m_commandLine; }
    void SetCommandLine(const QString &commandLine) { m_commandLine = commandLine; }

    TProcessOptions Options() const { return m_options; }
    void SetOptions(TProcessOptions options) { m_options = options; }

    // Splits the line, finds the program and starts it; with poWaitOnExit it
    // returns once the child has ended. Raises EProcess, or EQuitRequest as
    // WaitOnExit does and before starting when a quit request is pending.
    void Execute();
    // Waits for a started child to end, however often a signal interrupts.
    // A quit request (QuitSignals) ends the wait with EQuitRequest and
    // leaves the child running.
    void WaitOnExit();

    pid_t ProcessID() const { return m_pid; }
    // The child's exit code once it has ended normally, otherwise -1. A file
    // that was found but could not be run gives 127.
    int ExitStatus() const;
    // Why the found file could not be run (an errno value), or 0.
    int StartError() const { return m_startError; }
    // Why a wait ended without the child's status (an errno value), or 0.
    int WaitError() const { return m_waitError; }

    // The words of a command line, quotes resolved.
    static QStringList SplitCommandLine(const QString &commandLine);
    // The file that runs for a program name; raises EProcess when there is none.
    static QString FindExecutable(const QString &program);

private:
    QString m_commandLine;
    TProcessOptions m_options;
    pid_t m_pid = 0;
    int m_waitStatus = -1;
    int m_startError = 0;
    int m_waitError = 0;
    bool m_waited = false;
};
