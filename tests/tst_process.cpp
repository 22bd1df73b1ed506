/*
 * Tests TProcess, a launcher that splits a command line, finds the program and starts it as a
 * child, and checks how it reports results. The cases cover word splitting, executable lookup,
 * Execute's errors and exit status, what a child inherits or has reset, waiting through signals,
 * fork failure and quit requests. Each test builds files in a QTemporaryDir, often points PATH or
 * the current directory there through ScopedEnv and ScopedCurrentDir, then runs a command. It
 * compares ProcessID, ExitStatus, StartError and WaitError, or files the child wrote. Process-wide
 * state such as signal handlers, masks, timers and rlimits is restored by qScopeGuard.
 */
#include "process.h"
#include "quitsignals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <optional>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets (or, with nullopt, removes) one environment variable for a scope.
class ScopedEnv
{
public:
    // The old value and whether the variable was set are both recorded before any change, so the
    // destructor can tell an unset variable from one set to an empty value.
    ScopedEnv(const char *name, std::optional<QByteArray> value)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Reinstates the saved value, or unsets the variable if it was unset before, rather than
    // leaving it set to empty.
    ~ScopedEnv()
    {
        if (m_hadValue)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    // Copying is deleted because each copy would restore the variable on destruction, and the
    // later one would undo changes made after the first.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Kept as a raw pointer; every caller passes a string literal, which outlives the object.
    const char *m_name;
    bool m_hadValue;
    QByteArray m_saved;
};

// Declared after the QTemporaryDir it enters, so it leaves before that is removed.
class ScopedCurrentDir
{
public:
    // The current path is saved before the change. If setCurrent fails, entered() reports false
    // and the destructor resets to the saved path, which then changes nothing.
    explicit ScopedCurrentDir(const QString &path) : m_saved(QDir::currentPath())
    {
        m_entered = QDir::setCurrent(path);
    }
    ~ScopedCurrentDir() { QDir::setCurrent(m_saved); }
    bool entered() const { return m_entered; }
    ScopedCurrentDir(const ScopedCurrentDir &) = delete;
    ScopedCurrentDir &operator=(const ScopedCurrentDir &) = delete;

private:
    QString m_saved;
    bool m_entered = false;
};

// Owner-only modes. kExecutable has the execute bit and kPlain lacks it, so tests can place a file
// that exists but cannot be run.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner;

// Succeeds only if opening, a complete write and the permission change all succeed; the && chain
// stops at the first failure.
bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.setPermissions(permissions);
}

// A file that cannot be opened reads as empty, so missing child output shows up as a mismatch in
// the comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the EProcess the call raises, or a note that it raised none.
template <typename Call>
QByteArray errorOf(Call call)
{
    // Only EProcess is caught; any other exception passes through and fails the test.
    try {
        call();
    } catch (const EProcess &e) {
        return QByteArray(e.what());
    }
    return QByteArrayLiteral("<no EProcess raised>");
}

// Replaces every "%T" so _data rows can name paths before the temporary root exists; "%T/sub/tool"
// with root /tmp/x becomes "/tmp/x/sub/tool".
QString inRoot(QString text, const QString &root)
{
    return text.replace(QLatin1String("%T"), root);
}

// Double quotes keep a temporary path containing blanks as a single word when the command line is
// split.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Runs synchronously with poWaitOnExit. The exitStatus rows expect the child's exit code, or -1
// when it was killed by a signal.
int runAndWait(const QString &commandLine)
{
    TProcess process;
    process.SetCommandLine(commandLine);
    process.SetOptions(poWaitOnExit);
    process.Execute();
    return process.ExitStatus();
}

// Written only by the SIGALRM handler; volatile sig_atomic_t keeps those writes visible to the
// test once the wait returns.
volatile sig_atomic_t g_alarms = 0;

void countAlarm(int)
{
    // Plain assignment instead of ++, since C++20 deprecates increment of a volatile object.
    g_alarms = g_alarms + 1;
}

} // namespace

// QtTest runs private slots in declaration order, and each *_data slot feeds rows to the slot of
// the same name without the suffix.
class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void splitCommandLine_data();
    void splitCommandLine();
    void executeErrors_data();
    void executeErrors();
    void findWithSlash_data();
    void findWithSlash();
    void findAlongPath_data();
    void findAlongPath();
    void status127_data();
    void status127();
    void exitStatus_data();
    void exitStatus();
    void returnsWithoutWaiting();
    void argvAsWritten_data();
    void argvAsWritten();
    void inheritsEnvironmentAndDirectory();
    void closesExtraDescriptors();
    void resetsSignalState();
    void waitSurvivesSignals();
    void waitWithoutStatus();
    void forkFailure();
    // Last: it leaves the quit signals caught for the rest of the process.
    void quitRequest();
};

// Only space, line feed and backspace separate words; tab and carriage return are ordinary
// characters. Quotes group blanks wherever they appear but are stripped only when the same quote
// both opens and closes the word. An unclosed quote keeps its quote and runs to the end, and empty
// words vanish. Example: "\"\"x\"\"" has matching outer double quotes, so only those go and
// "\"x\"" remains.
void TestProcess::splitCommandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("plain words") << "ls -l /tmp" << QStringList{"ls", "-l", "/tmp"};
    QTest::newRow("runs and ends of blanks") << "   a    b  " << QStringList{"a", "b"};
    QTest::newRow("line feed and backspace") << "a\nb\bc\n\b \nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("tab and carriage return stay") << "a\tb\r c" << QStringList{"a\tb\r", "c"};
    QTest::newRow("double quotes group") << "x \"a b\nc\" y" << QStringList{"x", "a b\nc", "y"};
    QTest::newRow("single quotes group") << "x 'a b' y" << QStringList{"x", "a b", "y"};
    QTest::newRow("other quote is literal inside") << "\"it's\" 'say \"hi\"'"
                                                   << QStringList{"it's", "say \"hi\""};
    QTest::newRow("quotes inside a word kept") << "a\"b c\"d" << QStringList{"a\"b c\"d"};
    QTest::newRow("quote only at start kept") << "\"ab\"cd" << QStringList{"\"ab\"cd"};
    QTest::newRow("quote only at end kept") << "ab'cd'" << QStringList{"ab'cd'"};
    QTest::newRow("different quotes at ends kept") << "\"ab\"'cd'" << QStringList{"\"ab\"'cd'"};
    QTest::newRow("only the outer pair stripped") << "\"\"x\"\"" << QStringList{"\"x\""};
    QTest::newRow("unclosed quote runs to end") << "a \"b  c\nd" << QStringList{"a", "\"b  c\nd"};
    QTest::newRow("unclosed quote ending in the other") << "'a b\"" << QStringList{"'a b\""};
    QTest::newRow("lone quote kept") << "a \" " << QStringList{"a", "\" "};
    QTest::newRow("quoted blank kept") << "\" \"" << QStringList{" "};
    QTest::newRow("empty words dropped") << "a \"\" '' b" << QStringList{"a", "b"};
    QTest::newRow("only separators") << " \n\b  " << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestProcess::splitCommandLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(TProcess::SplitCommandLine(line), words);
}

// Execute must throw before starting anything, either when no words remain or when the first word
// is not found. The message quotes the name without the quotes it was written with.
void TestProcess::executeErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("empty") << "" << QByteArray("Cannot execute empty command-line");
    QTest::newRow("only separators") << "  \n\b " << QByteArray("Cannot execute empty command-line");
    QTest::newRow("only empty quotes") << "\"\" ''" << QByteArray("Cannot execute empty command-line");
    QTest::newRow("bare name") << "vq-no-such-program -x"
                               << QByteArray("Executable not found: \"vq-no-such-program\"");
    QTest::newRow("quoted name") << "\"vq no such\" -x" << QByteArray("Executable not found: \"vq no such\"");
    QTest::newRow("path") << "/nonexistent-vq/prog" << QByteArray("Executable not found: \"/nonexistent-vq/prog\"");
}

void TestProcess::executeErrors()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, error);

    // PATH names only an empty temporary directory, so a bare name cannot be found in any real
    // directory.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    ScopedEnv path("PATH", QFile::encodeName(root.path()));

    TProcess process;
    process.SetCommandLine(line);
    process.SetOptions(poWaitOnExit);
    QCOMPARE(errorOf([&] { process.Execute(); }), error);
    // A failed Execute leaves no process id and ExitStatus at -1.
    QCOMPARE(process.ProcessID(), pid_t(0));
    QCOMPARE(process.ExitStatus(), -1);
}

// A name with a slash is taken as written, relative to the current directory or absolute. The "not
// executable" row shows that existence is enough for such a name.
void TestProcess::findWithSlash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("relative") << "sub/tool" << QByteArray();
    QTest::newRow("dot relative") << "./sub/tool" << QByteArray();
    QTest::newRow("absolute") << "%T/sub/tool" << QByteArray();
    QTest::newRow("not executable") << "sub/data" << QByteArray();
    QTest::newRow("missing") << "sub/none" << QByteArray("Executable not found: \"sub/none\"");
    QTest::newRow("missing absolute") << "%T/none" << QByteArray("Executable not found: \"%T/none\"");
    QTest::newRow("not searched along PATH") << "bin/tool" << QByteArray("Executable not found: \"bin/tool\"");
}

void TestProcess::findWithSlash()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, error);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath("sub") && dir.mkpath("elsewhere/bin"));
    QVERIFY(writeFile(root.filePath("sub/tool"), "#!/bin/sh\n", kExecutable));
    QVERIFY(writeFile(root.filePath("sub/data"), "data\n", kPlain));
    QVERIFY(writeFile(root.filePath("elsewhere/bin/tool"), "#!/bin/sh\n", kExecutable));
    // elsewhere/bin/tool exists and PATH holds elsewhere. The "bin/tool" row would only be found
    // by joining a PATH entry with a slashed name, and it must fail.
    ScopedEnv path("PATH", QFile::encodeName(root.filePath("elsewhere")));
    ScopedCurrentDir cwd(root.path());
    QVERIFY(cwd.entered());

    // Both the name and the expected error text get %T replaced, because the message carries the
    // full path.
    name = inRoot(name, root.path());
    if (error.isEmpty())
        QCOMPARE(TProcess::FindExecutable(name), name);
    else
        QCOMPARE(errorOf([&] { TProcess::FindExecutable(name); }), inRoot(QString::fromUtf8(error), root.path()).toUtf8());
}

// A bare name is searched along PATH in order. The first entry holding a file of that name wins,
// even without the execute bit (d). Empty entries are skipped, and an unset or empty PATH finds
// nothing.
void TestProcess::findAlongPath_data()
{
    QTest::addColumn<bool>("pathSet");
    QTest::addColumn<QString>("pathValue");
    QTest::addColumn<QString>("found");

    // Layout: a/ is empty, b/tool and c/tool are executable, d/tool is not,
    // and the current directory also holds a tool that must never be chosen.
    QTest::newRow("first holder wins") << true << "%T/a:%T/b:%T/c" << "%T/b/tool";
    QTest::newRow("order decides") << true << "%T/c:%T/b" << "%T/c/tool";
    QTest::newRow("empty entries skipped") << true << "::%T/a::%T/c:" << "%T/c/tool";
    QTest::newRow("trailing slash") << true << "%T/b/" << "%T/b/tool";
    QTest::newRow("existence is enough") << true << "%T/d:%T/b" << "%T/d/tool";
    QTest::newRow("current directory not searched") << true << "%T/a" << QString();
    QTest::newRow("only colons") << true << ":::" << QString();
    QTest::newRow("empty") << true << "" << QString();
    QTest::newRow("unset") << false << "" << QString();
}

void TestProcess::findAlongPath()
{
    QFETCH(bool, pathSet);
    QFETCH(QString, pathValue);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    // cwd/ holds an executable tool and becomes the current directory. A search that treated empty
    // entries or a missing PATH as "." would therefore find it, and the rows forbid that.
    for (const char *sub : {"a", "b", "c", "d", "cwd"})
        QVERIFY(dir.mkpath(sub));
    QVERIFY(writeFile(root.filePath("b/tool"), "#!/bin/sh\n", kExecutable));
    QVERIFY(writeFile(root.filePath("c/tool"), "#!/bin/sh\n", kExecutable));
    QVERIFY(writeFile(root.filePath("d/tool"), "#!/bin/sh\n", kPlain));
    QVERIFY(writeFile(root.filePath("cwd/tool"), "#!/bin/sh\n", kExecutable));

    // pathSet false removes PATH altogether, which differs from the "empty" row where PATH is set
    // to "".
    ScopedEnv path("PATH", pathSet ? std::optional(QFile::encodeName(inRoot(pathValue, root.path())))
                                   : std::nullopt);
    ScopedCurrentDir cwd(root.filePath("cwd"));
    QVERIFY(cwd.entered());

    if (found.isEmpty())
        QCOMPARE(errorOf([] { TProcess::FindExecutable("tool"); }), QByteArray("Executable not found: \"tool\""));
    else
        QCOMPARE(TProcess::FindExecutable("tool"), inRoot(found, root.path()));
}

// startError is the errno the test expects StartError to keep for each kind of failed start. It is
// 0 when the program really ran and chose 127 itself.
void TestProcess::status127_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("startError");

    // A file that is found but cannot be run, and beside it a program that
    // really ran: the same status, told apart by the reason kept.
    QTest::newRow("no execute bit") << QByteArray("#!/bin/sh\nexit 0\n") << false << EACCES;
    QTest::newRow("not a program") << QByteArray("just words\n") << true << ENOEXEC;
    QTest::newRow("missing interpreter") << QByteArray("#!/nonexistent-vq/interp\n") << true << ENOENT;
    QTest::newRow("ran and ended with 127") << QByteArray("#!/bin/sh\nexit 127\n") << true << 0;
}

void TestProcess::status127()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(int, startError);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath("prog");
    QVERIFY(writeFile(program, content, executable ? kExecutable : kPlain));

    // Each case runs once with poWaitOnExit and once without plus an explicit WaitOnExit. Both
    // paths must raise nothing, give status 127, keep the start error and report no wait error.
    for (TProcessOptions options : {TProcessOptions(poWaitOnExit), TProcessOptions()}) {
        TProcess process;
        process.SetCommandLine(quoted(program) + " arg");
        process.SetOptions(options);
        QCOMPARE(errorOf([&] { process.Execute(); }), QByteArray("<no EProcess raised>"));
        process.WaitOnExit();
        QCOMPARE(process.ExitStatus(), 127);
        QCOMPARE(process.StartError(), startError);
        QCOMPARE(process.WaitError(), 0);
    }
}

void TestProcess::exitStatus_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("zero") << QByteArray("exit 0") << 0;
    QTest::newRow("three") << QByteArray("exit 3") << 3;
    QTest::newRow("highest") << QByteArray("exit 255") << 255;
    // The shell kills itself with SIGKILL, so there is no exit code and -1 is expected.
    QTest::newRow("killed by a signal") << QByteArray("kill -KILL $$") << -1;
}

void TestProcess::exitStatus()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString script = root.filePath("script");
    QVERIFY(writeFile(script, "#!/bin/sh\n" + body + "\n", kExecutable));

    QCOMPARE(runAndWait(quoted(script)), status);
}

// Without poWaitOnExit, Execute must return while the child still runs. The script only ends with
// 4 after the test creates the flag. Otherwise it exits 9 after 500 polls of 0.01 s, about five
// seconds.
void TestProcess::returnsWithoutWaiting()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString script = root.filePath("script");
    const QString flag = root.filePath("flag");
    // Holds on until the test creates the flag; gives up after a few seconds
    // with a different status so a wrongly waiting Execute cannot hang forever.
    QVERIFY(writeFile(script,
                      "#!/bin/sh\n"
                      "i=0\n"
                      "while [ ! -e \"$1\" ]; do\n"
                      "  i=$((i + 1)); [ $i -gt 500 ] && exit 9\n"
                      "  sleep 0.01\n"
                      "done\n"
                      "exit 4\n",
                      kExecutable));

    TProcess process;
    process.SetCommandLine(quoted(script) + ' ' + quoted(flag));
    process.Execute();
    // If a check fails early, the guard still creates the flag and reaps the child. On the normal
    // path it runs after the flag exists and repeats WaitOnExit, which the end of the test shows
    // is harmless.
    auto release = qScopeGuard([&] {
        writeFile(flag, "", kPlain);
        process.WaitOnExit();
    });

    // The process id is known at once, while ExitStatus stays -1 until a wait collects it.
    QVERIFY(process.ProcessID() > 0);
    QCOMPARE(process.ExitStatus(), -1);
    QVERIFY(writeFile(flag, "", kPlain));
    process.WaitOnExit();
    QCOMPARE(process.ExitStatus(), 4);
    // A second wait on an already reaped child must keep the status 4.
    process.WaitOnExit();
    QCOMPARE(process.ExitStatus(), 4);
}

// argv0 is argv[0] as the child should see it: the first word as written, quotes removed, not the
// path the lookup resolved.
void TestProcess::argvAsWritten_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argv0");

    // vqsh is a link to /bin/sh in %T/bin, which leads PATH.
    QTest::newRow("bare name") << "vqsh" << "vqsh";
    QTest::newRow("quoted bare name") << "'vqsh'" << "vqsh";
    QTest::newRow("relative path") << "bin/vqsh" << "bin/vqsh";
    QTest::newRow("absolute path") << "%T/bin/vqsh" << "%T/bin/vqsh";
}

void TestProcess::argvAsWritten()
{
    QFETCH(QString, program);
    QFETCH(QString, argv0);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("bin"));
    // The link gives the shell a name unlike any real path, so argv[0] shows exactly what was
    // passed.
    QVERIFY(QFile::link("/bin/sh", root.filePath("bin/vqsh")));
    // %T/bin leads PATH so the bare "vqsh" resolves to the link.
    ScopedEnv path("PATH", QFile::encodeName(root.filePath("bin")) + ":/usr/bin:/bin");
    ScopedCurrentDir cwd(root.path());
    QVERIFY(cwd.entered());

    // The shell copies its own argv out of /proc; the trailing ':' keeps it
    // from replacing itself with cat, which would then report cat's argv.
    const QString out = root.filePath("argv");
    const QString script = "/bin/cat /proc/$$/cmdline > " + quoted(out) + "; :";
    // The arguments exercise grouping with double quotes, quotes kept inside a word, an empty ""
    // word that must vanish, and a literal tab.
    const QString line = inRoot(program, root.path()) + " -c '" + script + "' \"two words\" x a\"b c\"d \"\" tab\there";
    QCOMPARE(runAndWait(line), 0);

    QByteArray recorded = readFile(out);
    // /proc/<pid>/cmdline ends every argument with NUL. The last one is chopped so split does not
    // yield a trailing empty word.
    QVERIFY(recorded.endsWith('\0'));
    recorded.chop(1);
    QStringList argv;
    for (const QByteArray &word : recorded.split('\0'))
        argv << QFile::decodeName(word);
    // The script appears without the single quotes that grouped it, and the "" argument is absent.
    const QStringList expected{inRoot(argv0, root.path()), "-c", script, "two words", "x", "a\"b c\"d", "tab\there"};
    QCOMPARE(argv, expected);
}

// The child must see the parent's environment variable. It must also start in the parent's current
// directory, so the relative "probe" lands in work/.
void TestProcess::inheritsEnvironmentAndDirectory()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("work"));
    ScopedEnv probe("VQ_PROCESS_PROBE", QByteArray("set by the parent"));
    ScopedCurrentDir cwd(root.filePath("work"));
    QVERIFY(cwd.entered());

    QCOMPARE(runAndWait("/bin/sh -c 'printf %s \"$VQ_PROCESS_PROBE\" > probe'"), 0);
    QCOMPARE(readFile(root.filePath("work/probe")), QByteArray("set by the parent"));
}

// The test opens descriptors without close-on-exec: both pipe ends, the marker file and a copy at
// 200 or above. None of them may reach the child.
void TestProcess::closesExtraDescriptors()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString marker = root.filePath("marker");
    QVERIFY(writeFile(marker, "", kPlain));

    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    const int markerFd = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
    const int highFd = markerFd < 0 ? -1 : ::fcntl(markerFd, F_DUPFD, 200);
    auto closeAll = qScopeGuard([&] {
        for (int fd : {pipeFds[0], pipeFds[1], markerFd, highFd})
            ::close(fd);
    });
    QVERIFY(markerFd >= 0 && highFd >= 200);
    QSet<QByteArray> ours;
    for (int fd : {pipeFds[0], pipeFds[1], markerFd, highFd}) {
        // Each must lack FD_CLOEXEC, so exec alone would not close it and the check tests TProcess
        // itself.
        QCOMPARE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                                          target, sizeof target);
        QVERIFY(length > 0);
        ours.insert(QByteArray(target, length));
    }
    // Four descriptors but two targets: both pipe ends name the same pipe and both file
    // descriptors name the marker.
    QCOMPARE(ours.size(), 2);

    // The shell keeps descriptors of its own, so what shows a leak is one of
    // ours turning up in its table, recognised by what it refers to.
    const QString out = root.filePath("fds");
    // The trailing ":" makes sh fork ls instead of replacing itself, so $$ stays the shell started
    // by TProcess.
    QCOMPARE(runAndWait("/bin/sh -c '/bin/ls -l /proc/$$/fd > " + quoted(out) + "; :'"), 0);

    int listed = 0;
    // ls -l prints each descriptor as "N -> target"; only the target after the arrow is compared.
    for (const QByteArray &line : readFile(out).split('\n')) {
        const qsizetype arrow = line.indexOf(" -> ");
        if (arrow < 0)
            continue;
        ++listed;
        QVERIFY2(!ours.contains(line.mid(arrow + 4)), "child inherited: " + line);
    }
    // At least three links must be listed, so an empty or failed listing cannot pass.
    QVERIFY(listed >= 3);
}

// The parent blocks SIGUSR1 and ignores SIGPIPE and SIGUSR2; the child must start with nothing
// blocked and nothing ignored.
void TestProcess::resetsSignalState()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());

    sigset_t block;
    sigset_t oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    QCOMPARE(::sigprocmask(SIG_BLOCK, &block, &oldMask), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldPipe;
    struct sigaction oldUsr2;
    QCOMPARE(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    QCOMPARE(::sigaction(SIGUSR2, &ignore, &oldUsr2), 0);
    // Restores in reverse order of setup.
    auto restore = qScopeGuard([&] {
        ::sigaction(SIGUSR2, &oldUsr2, nullptr);
        ::sigaction(SIGPIPE, &oldPipe, nullptr);
        ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    });

    // Copied by cp itself, so the figures are the child's own and no shell
    // in between can reset or disturb them.
    const QString out = root.filePath("status");
    QCOMPARE(runAndWait("/bin/cp /proc/self/status " + quoted(out)), 0);

    // Reads the hex mask after "Key:" in a /proc status file; nullopt if the key is absent or not
    // valid hex.
    const auto maskOf = [](const QByteArray &status, const QByteArray &key) -> std::optional<qulonglong> {
        for (const QByteArray &line : status.split('\n')) {
            if (line.startsWith(key + ':')) {
                bool ok = false;
                const qulonglong value = line.mid(key.size() + 1).trimmed().toULongLong(&ok, 16);
                if (ok)
                    return value;
            }
        }
        return std::nullopt;
    };
    const QByteArray own = readFile("/proc/self/status");
    // The parent's own masks must be nonzero first, or the zero masks in the child would prove
    // nothing.
    QVERIFY(maskOf(own, "SigBlk").value_or(0) != 0);
    QVERIFY(maskOf(own, "SigIgn").value_or(0) != 0);

    const QByteArray child = readFile(out);
    QCOMPARE(maskOf(child, "SigBlk"), std::optional<qulonglong>(0));
    QCOMPARE(maskOf(child, "SigIgn"), std::optional<qulonglong>(0));
}

// A 10 ms interval timer keeps interrupting the wait on a child that takes about 300 ms, roughly
// 30 alarms. Status 5 and at least 250 ms show the wait was not cut short. At least five alarms
// show it really was interrupted.
void TestProcess::waitSurvivesSignals()
{
    struct sigaction onAlarm = {};
    onAlarm.sa_handler = countAlarm;
    sigemptyset(&onAlarm.sa_mask);
    onAlarm.sa_flags = 0; // no SA_RESTART: every alarm breaks off a blocking waitpid
    struct sigaction oldAlarm;
    QCOMPARE(::sigaction(SIGALRM, &onAlarm, &oldAlarm), 0);
    itimerval every10ms = {};
    every10ms.it_interval.tv_usec = 10000;
    every10ms.it_value.tv_usec = 10000;
    itimerval oldTimer;
    g_alarms = 0;
    QCOMPARE(::setitimer(ITIMER_REAL, &every10ms, &oldTimer), 0);
    // The timer is stopped before the old handler returns, so no alarm meets a half-restored
    // state; then the old timer is reinstated.
    auto restore = qScopeGuard([&] {
        const itimerval stop = {};
        ::setitimer(ITIMER_REAL, &stop, nullptr);
        ::sigaction(SIGALRM, &oldAlarm, nullptr);
        ::setitimer(ITIMER_REAL, &oldTimer, nullptr);
    });

    QElapsedTimer clock;
    clock.start();
    const int status = runAndWait("/bin/sh -c 'sleep 0.3; exit 5'");
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(status, 5);
    QVERIFY2(elapsed >= 250, QByteArray::number(elapsed) + " ms");
    QVERIFY(g_alarms >= 5);
}

void TestProcess::waitWithoutStatus()
{
    // An ignored SIGCHLD has the kernel reap the child itself, so the wait
    // ends without a status; that must not read as an exit status.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldChild;
    QCOMPARE(::sigaction(SIGCHLD, &ignore, &oldChild), 0);
    auto restore = qScopeGuard([&] { ::sigaction(SIGCHLD, &oldChild, nullptr); });

    TProcess process;
    process.SetCommandLine("/bin/true");
    process.SetOptions(poWaitOnExit);
    // The failed wait must not throw. ExitStatus stays -1, WaitError holds ECHILD and StartError
    // stays 0.
    QCOMPARE(errorOf([&] { process.Execute(); }), QByteArray("<no EProcess raised>"));
    QVERIFY(process.ProcessID() > 0);
    QCOMPARE(process.ExitStatus(), -1);
    QCOMPARE(process.WaitError(), ECHILD);
    QCOMPARE(process.StartError(), 0);
}

namespace {

// Runs a command with a process limit of zero: the error text, or a note.
QByteArray spawnWithNoProcessesLeft()
{
    // Only the soft limit drops to zero, so the saved value can be set back afterwards without
    // privilege.
    rlimit none;
    if (::getrlimit(RLIMIT_NPROC, &none) != 0)
        return "<getrlimit failed>";
    none.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NPROC, &none) != 0)
        return "<setrlimit failed>";
    TProcess process;
    process.SetCommandLine("/bin/true");
    process.SetOptions(poWaitOnExit);
    const QByteArray error = errorOf([&] { process.Execute(); });
    // A started child is noted in the text so the comparison fails visibly.
    return process.ProcessID() == 0 ? error : error + " <a child was started>";
}

} // namespace

void TestProcess::forkFailure()
{
    // Unprivileged: the limit is lowered in this process and the guard restores it.
    if (::geteuid() != 0) {
        rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_NPROC, &saved), 0);
        auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NPROC, &saved); });
        QCOMPARE(spawnWithNoProcessesLeft(), QByteArray("Failed to Fork process"));
        return;
    }

    // The process limit does not bind root, so the case runs in a child of
    // the test that has given up root for good, and reports through a pipe.
    const passwd *nobody = ::getpwnam("nobody");
    // Falls back to fixed ids when no "nobody" entry exists.
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(report[0]);
        QByteArray result;
        // Groups and gid are dropped before uid, since they cannot be changed once root is gone.
        // geteuid confirms root is really gone.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            result = "<could not give up root>";
        else
            result = spawnWithNoProcessesLeft();
        // _exit skips exit handlers and test teardown copied from the parent across fork.
        [[maybe_unused]] const ssize_t n = ::write(report[1], result.constData(), size_t(result.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray result;
    char buffer[256];
    ssize_t n;
    // Reads until end of file, which comes once the child's write end closes, and retries reads
    // cut short by a signal.
    while ((n = ::read(report[0], buffer, sizeof buffer)) != 0) {
        if (n > 0)
            result.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit 0 shows the child reached its report normally.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(result, QByteArray("Failed to Fork process"));
}

namespace {

// True only for EQuitRequest; a normal return gives false and other exceptions propagate.
bool raisesQuitRequest(TProcess &process)
{
    try {
        process.Execute();
    } catch (const EQuitRequest &) {
        return true;
    }
    return false;
}

} // namespace

// A quit request gives up the wait and leaves the child running and still to
// be reaped; while one is pending, no command starts.
void TestProcess::quitRequest()
{
    // Handlers must be installed before the child sends SIGTERM, or the signal would end the test
    // process.
    QuitSignals::Install();
    QVERIFY(QuitSignals::Descriptor() >= 0);
    auto clear = qScopeGuard([] { QuitSignals::Clear(); });

    // The child itself sends the request while the launcher waits for it.
    TProcess process;
    // The child signals its parent, the test, then runs for another second and exits with 7.
    process.SetCommandLine("/bin/sh -c 'kill -TERM $PPID; sleep 1; exit 7'");
    process.SetOptions(poWaitOnExit);
    QVERIFY(raisesQuitRequest(process));
    QVERIFY(process.ProcessID() > 0);
    // Not ended yet: the wait did not last until the child's end.
    QCOMPARE(::waitpid(process.ProcessID(), nullptr, WNOHANG), pid_t(0));
    QCOMPARE(process.ExitStatus(), -1);

    TProcess next;
    next.SetCommandLine("/bin/true");
    next.SetOptions(poWaitOnExit);
    QVERIFY(raisesQuitRequest(next));
    // A pending request stops the second command before any child starts, so its id stays 0.
    QCOMPARE(next.ProcessID(), pid_t(0));

    // Once the request is cleared, the first child can still be reaped with its status 7, and new
    // commands run again.
    QuitSignals::Clear();
    process.WaitOnExit();
    QCOMPARE(process.ExitStatus(), 7);
    QCOMPARE(runAndWait("/bin/sh -c 'exit 3'"), 3);
}

// Runs the tests under a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
