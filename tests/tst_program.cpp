// The start-up block as a process: how it ends, and what it shows on the way.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString errorTail = QStringLiteral("\\r\\rPress OK to ignore and risk data corruption.\\rPress Cancel to kill the program.");

struct Run
{
    int exitCode = -1;
    QStringList lines;

    QStringList starting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                found.append(line.mid(prefix.size()));
        }
        return found;
    }
};

// Starts a program through a launcher (a program and its first arguments, to
// which the program is added), as nohup or env start what they are given.
void startThrough(QProcess &process, const QString &program, const QStringList &launcher)
{
    if (launcher.isEmpty())
        process.start(program, {});
    else
        process.start(launcher.first(), launcher.mid(1) << program);
}

// Runs a test build of the program, played by the in-process driver.
Run runDriven(const QString &program, const QString &steps, const QString &path = QString(),
              const QString &failMode = QString(), const QStringList &launcher = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VQ_DRIVE"), steps);
    env.insert(QStringLiteral("CREATEFAILS_MODE"), failMode);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!path.isNull())
        env.insert(QStringLiteral("PATH"), path);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startThrough(process, program, launcher);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not end", qPrintable(program));
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

bool writeScript(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.setPermissions(file.permissions() | QFile::ExeOwner);
}

pid_t readPid(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

// Alive and not merely waiting to be reaped.
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && line.at(end + 2) != 'Z' && line.at(end + 2) != 'X';
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowEndsWithZero()
    {
        const Run run = runDriven(QStringLiteral(DRIVEN_PROGRAM), QStringLiteral("close"));
        QCOMPARE(run.starting(QStringLiteral("shown ")), QStringList{QStringLiteral("frmVekQuilo|Vek Quilo para Mac OS X")});
        QCOMPARE(run.exitCode, 0);
    }

    // A quit signal closes the window, unless whoever started the program
    // chose to ignore it: that one stays ignored, and the others still work.
    // While a command runs, the program quits at once and leaves the command
    // running; nothing that would follow the command happens.
    void quitSignals_data()
    {
        QTest::addColumn<QStringList>("launcher");
        QTest::addColumn<int>("ignored");
        QTest::addColumn<int>("quit");
        QTest::addColumn<bool>("duringCommand");
        const QString env = QStringLiteral("/usr/bin/env");
        const QStringList ignoreTerm{env, QStringLiteral("--ignore-signal=TERM")};
        QTest::newRow("SIGTERM") << QStringList() << 0 << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << QStringList() << 0 << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << QStringList() << 0 << int(SIGHUP) << false;
        QTest::newRow("nohup, SIGHUP ignored") << QStringList{QStringLiteral("/usr/bin/nohup")} << int(SIGHUP) << int(SIGTERM)
                                               << false;
        QTest::newRow("background job, SIGINT ignored") << QStringList{env, QStringLiteral("--ignore-signal=INT")}
                                                        << int(SIGINT) << int(SIGTERM) << false;
        QTest::newRow("SIGTERM ignored") << ignoreTerm << int(SIGTERM) << int(SIGHUP) << false;
        QTest::newRow("SIGTERM during a command") << QStringList() << 0 << int(SIGTERM) << true;
        QTest::newRow("SIGINT during a command") << QStringList() << 0 << int(SIGINT) << true;
        QTest::newRow("SIGHUP during a command") << QStringList() << 0 << int(SIGHUP) << true;
        QTest::newRow("SIGTERM ignored, SIGHUP during a command") << ignoreTerm << int(SIGTERM) << int(SIGHUP) << true;
    }

    void quitSignals()
    {
        QFETCH(QStringList, launcher);
        QFETCH(int, ignored);
        QFETCH(int, quit);
        QFETCH(bool, duringCommand);

        // A defaults that hangs.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString commandPid = bin.filePath(QStringLiteral("defaults.pid"));
        QVERIFY(writeScript(bin.filePath(QStringLiteral("defaults")), "#!/bin/sh\necho $$ > \"$0.pid\"\nexec /bin/sleep 30\n"));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PATH"), bin.path());
        if (duringCommand)
            env.insert(QStringLiteral("VQ_DRIVE"), QStringLiteral("click:Button1;answer:Yes"));
        else
            env.remove(QStringLiteral("VQ_DRIVE"));
        process.setProcessEnvironment(env);
        pid_t command = 0;
        auto stop = qScopeGuard([&] {
            process.kill();
            process.waitForFinished();
            if (const pid_t started = command > 0 ? command : readPid(commandPid); started > 0)
                ::kill(started, SIGKILL);
        });
        startThrough(process, QStringLiteral(DRIVEN_PROGRAM), launcher);
        QVERIFY(process.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("shown "), 30000);
        if (duringCommand) {
            QTRY_VERIFY_WITH_TIMEOUT((command = readPid(commandPid)) > 0, 30000);
            QVERIFY(isRunning(command));
        }
        const pid_t pid = pid_t(process.processId());
        if (ignored != 0) {
            ::kill(pid, ignored);
            QVERIFY2(!process.waitForFinished(1000), "the program ended on a signal it was started ignoring");
        }

        QElapsedTimer clock;
        clock.start();
        ::kill(pid, quit);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        if (duringCommand) {
            // The command sleeps for 30 s; the quit must come within a second.
            QVERIFY2(clock.elapsed() < 1000, QByteArray::number(clock.elapsed()) + " ms");
            QVERIFY2(isRunning(command), "the command did not go on running");
            // Had the handler gone on, the driver would have answered a box.
            output += process.readAllStandardOutput();
            QVERIFY2(!output.contains("box "), output);
        }
    }

    // Some launchers leave SIGCHLD ignored, and that survives exec; commands
    // must still be waited for and confirmed as usual.
    void startedWithChildSignalIgnored_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("box");
        QTest::newRow("notice row") << QStringLiteral("click:Button6;answer:OK;close")
                                    << QStringLiteral("Vek Quilo para Mac OS X|Feito :)");
        QTest::newRow("Dock row") << QStringLiteral("click:Button1;answer:No;close")
                                  << QStringLiteral("Reiniciar o Dock|Reiniciar o Dock agora? Vai levar apenas alguns segundos.\\r\\n"
                                                    "Se você escolher Não, precisará fazer logoff ou reiniciar.");
    }

    void startedWithChildSignalIgnored()
    {
        QFETCH(QString, steps);
        QFETCH(QString, box);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QVERIFY(writeScript(bin.filePath(QStringLiteral("defaults")), "#!/bin/sh\nexit 0\n"));

        const Run run = runDriven(QStringLiteral(DRIVEN_PROGRAM), steps, bin.path(), QString(),
                                  {QStringLiteral("/usr/bin/env"), QStringLiteral("--ignore-signal=CHLD")});
        QCOMPARE(run.starting(QStringLiteral("box ")), QStringList{box});
        QCOMPARE(run.exitCode, 0);
    }

    void errorOutsideTheEventLoop_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("OK") << QStringLiteral("OK") << 217;
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << 0;
    }

    // The test build's layout names a handler the window does not have.
    void errorOutsideTheEventLoop()
    {
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        const Run run = runDriven(QStringLiteral(BADLAYOUT_PROGRAM), QStringLiteral("answer:") + answer);
        const QStringList boxes = run.starting(QStringLiteral("box "));
        QCOMPARE(boxes.size(), 1);
        // The window's own set-up never ran, so the heading is the first title.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Vek Quilo|Handler Button1Click not found")), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().endsWith(QStringLiteral(".") + errorTail), qPrintable(boxes.first()));
        QVERIFY(run.starting(QStringLiteral("shown ")).isEmpty());
        QCOMPARE(run.exitCode, exitCode);
    }

    void errorInAHandlerThenGoOnThenCancel()
    {
        QTemporaryDir emptyPath;
        QVERIFY(emptyPath.isValid());
        const Run run = runDriven(QStringLiteral(DRIVEN_PROGRAM),
                                  QStringLiteral("click:Button6;answer:OK;click:Button6;answer:Cancel"),
                                  emptyPath.path());
        const QString expected = QStringLiteral("Vek Quilo para Mac OS X|Executable not found: \"defaults\".") + errorTail;
        // After OK the window answered the next click; Cancel then ended the program.
        QCOMPARE(run.starting(QStringLiteral("box ")), (QStringList{expected, expected}));
        QCOMPARE(run.exitCode, 0);
    }

    void errorInOnCreate_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("OK keeps the steps done") << QStringLiteral("answer:OK;close")
                                                 << QStringList{QStringLiteral("frmCreateFails|first step done")};
        QTest::newRow("Cancel ends before the window shows") << QStringLiteral("answer:Cancel") << QStringList();
    }

    void errorInOnCreate()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, shown);
        const Run run = runDriven(QStringLiteral(CREATEFAILS_PROGRAM), steps);
        QCOMPARE(run.starting(QStringLiteral("box ")), QStringList{QStringLiteral("Create Fails|Second step failed.") + errorTail});
        QCOMPARE(run.starting(QStringLiteral("shown ")), shown);
        QCOMPARE(run.exitCode, 0);
    }

    // Before the box is enabled the error is written out, and the program ends.
    void errorBeforeTheBox()
    {
        const Run run = runDriven(QStringLiteral(CREATEFAILS_PROGRAM), QString(), QString(), QStringLiteral("before-init"));
        QCOMPARE(run.lines, QStringList{QStringLiteral("Exception: Before the box")});
        QCOMPARE(run.exitCode, 217);
    }

    // A second error while the first one's box is open ends the program at once.
    void errorWhileTheBoxIsOpen()
    {
        const Run run = runDriven(QStringLiteral(CREATEFAILS_PROGRAM), QString(), QString(), QStringLiteral("nested"));
        QVERIFY(run.lines.isEmpty());
        QCOMPARE(run.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
