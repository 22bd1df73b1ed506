// The start-up block as a process: how it ends, and what it shows on the way.
#include <QProcess>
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

// Runs a test build of the program, played by the in-process driver.
Run runDriven(const QString &program, const QString &steps, const QString &path = QString(),
              const QString &failMode = QString())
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
    process.start(program, {});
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

    void quitRequestClosesTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void quitRequestClosesTheWindow()
    {
        QFETCH(int, signal);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("VQ_DRIVE"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(DRIVEN_PROGRAM), {});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).startsWith("shown "), 30000);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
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
