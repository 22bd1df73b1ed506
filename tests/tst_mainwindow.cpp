// The real main window, built from its stored layout, driven by clicks, with
// stand-in `defaults` and `killall` programs that record how they were called.
#include "UnitFrm1.h"

#include "application.h"
#include "boxes.h"
#include "process.h"

#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The same window from a layout whose stored caption differs from the name.
class TfrmVekQuiloAlt : public TfrmVekQuilo
{
    Q_OBJECT
};

namespace {

// Appended to every error box text checked here, straight after the message's own final period:
// two carriage returns, then the two instructions separated by one more.
const QByteArray errorTail = "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.";
// Two sentences joined by CRLF; restartPrompts expects it to be 120 bytes in UTF-8 and to show on
// exactly two lines.
const QString dockPrompt = QStringLiteral("Reiniciar o Dock agora? Vai levar apenas alguns segundos.\r\n"
                                          "Se você escolher Não, precisará fazer logoff ou reiniciar.");
// The longer question: 163 bytes in UTF-8, allowed two or three lines on screen because its first
// sentence may wrap.
const QString finderPrompt = QStringLiteral("Reiniciar o Finder agora? Vai levar apenas alguns segundos e suas janelas "
                                            "de pastas serão fechadas.\r\n"
                                            "Se você escolher Não, precisará fazer logoff ou reiniciar.");

// Restores a text of the unit when the test leaves.
class Keep
{
public:
    // Copies the value now and keeps a reference, so the referenced text must outlive the Keep;
    // the tests use it on the unit's global texts.
    explicit Keep(QString &text) : m_text(text), m_saved(text) {}
    // Runs even when a failed QCOMPARE returns early from the test, so a changed text never
    // carries over into the next test.
    ~Keep() { m_text = m_saved; }

private:
    QString &m_text;
    QString m_saved;
};

} // namespace

// One window, built once in initTestCase, is shared by every test function, so each test puts back
// any caption or text it changes; init runs before each test and each data row, giving an empty
// call log and the bin folder as PATH.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Filled through Application->CreateForm and never deleted here; the same form serves all test
    // functions.
    TfrmVekQuilo *form = nullptr;
    // Holds one folder per PATH setup plus calls.log; QTemporaryDir removes it all when the test
    // object is destroyed.
    QTemporaryDir dir;
    // PATH as it was before any usePath, put back by cleanupTestCase.
    QByteArray savedPath;

    QString logPath() const { return dir.filePath(QStringLiteral("calls.log")); }

    QStringList calls() const
    {
        QFile log(logPath());
        // A log that does not exist yet means no script has run since init removed it, so it reads
        // as no calls.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // One entry per script run; SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A stand-in records its name and each argument in brackets, so that the
    // words a command line was split into show.
    void writeStandIn(const QString &folder, const QString &name, const QString &before = QString())
    {
        QDir().mkpath(dir.filePath(folder));
        QFile script(dir.filePath(folder + QLatin1Char('/') + name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The optional line in before runs first; then one line is appended with the name and each
        // argument in brackets, e.g. running "defaults write x" logs "defaults [write] [x]".
        script.write(QStringLiteral("#!/bin/sh\n%1{ printf '%s' '%2'; printf ' [%s]' \"$@\"; echo; } >> '%3'\n")
                         .arg(before, name, logPath())
                         .toUtf8());
        script.close();
        // Without the owner's execute bit the script could not be run; unrunnable/defaults lacks
        // this bit, which failedCommand expects to end as Permission denied.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    // Only the stand-ins are on PATH: nothing real can run from a test.
    void usePath(const QString &folder) { qputenv("PATH", dir.filePath(folder).toLocal8Bit()); }

    // Searches all descendants by object name, so buttons inside the panel are found too; null
    // when no such button exists.
    TButton *button(const char *name) const { return form->findChild<TButton *>(QLatin1String(name)); }

private slots:
    // Builds one PATH folder per case: bin with working scripts, nokillall without killall,
    // failing and exit127 with non-zero exits, unrunnable, and empty.
    void initTestCase()
    {
        // Every script and the log live in dir, so nothing can be set up without it.
        QVERIFY(dir.isValid());
        // The command takes a moment, so that what follows it can be seen to wait.
        writeStandIn(QStringLiteral("bin"), QStringLiteral("defaults"), QStringLiteral("/bin/sleep 0.1\n"));
        writeStandIn(QStringLiteral("bin"), QStringLiteral("killall"));
        writeStandIn(QStringLiteral("nokillall"), QStringLiteral("defaults"));
        // The EXIT trap sets the exit status only as the script ends, after its call line has been
        // logged, so failure tests still see the call.
        writeStandIn(QStringLiteral("failing"), QStringLiteral("defaults"), QStringLiteral("trap 'exit 3' EXIT\n"));
        writeStandIn(QStringLiteral("failing"), QStringLiteral("killall"), QStringLiteral("trap 'exit 1' EXIT\n"));
        writeStandIn(QStringLiteral("exit127"), QStringLiteral("defaults"), QStringLiteral("trap 'exit 127' EXIT\n"));
        // A folder whose defaults file exists but is empty and not executable.
        QDir().mkpath(dir.filePath(QStringLiteral("unrunnable")));
        QFile notAProgram(dir.filePath(QStringLiteral("unrunnable/defaults")));
        QVERIFY(notAProgram.open(QIODevice::WriteOnly));
        // An empty folder as PATH finds no programs at all, for the Executable not found cases.
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));
        savedPath = qgetenv("PATH");

        // The first form created becomes the main form, which the next comparison checks;
        // storedCaptionNamesTheAboutItem relies on a later form not replacing it.
        Application->CreateForm(frmVekQuilo);
        form = frmVekQuilo;
        QVERIFY(form);
        QCOMPARE(Application->MainForm(), form);
        form->Show();
        // Mouse clicks in later tests need the window exposed.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void init()
    {
        QFile::remove(logPath());
        usePath(QStringLiteral("bin"));
    }

    void cleanupTestCase() { qputenv("PATH", savedPath); }

    void window()
    {
        QCOMPARE(form->objectName(), QStringLiteral("frmVekQuilo"));
        QCOMPARE(form->Caption(), QStringLiteral("Vek Quilo para Mac OS X"));
        // 615 by 446 is the client area only; versionLabel measures the label's margins against
        // these same numbers.
        QCOMPARE(form->ClientArea()->size(), QSize(615, 446));
        // The menu bar stands above the client area, which keeps its origin.
        QCOMPARE(form->ClientArea()->y(), form->menuBar()->height());
        // Equal minimum and maximum sizes keep the window from being resized, alongside the
        // missing maximize button checked below.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->LCLVersion(), QStringLiteral("0.9.29"));
    }

    void components_data()
    {
        // Rows give the stored geometry; a width of -1 means only the position is checked, and a
        // tab order of -1 is what labels report.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<int>("tabOrder");
        QTest::addColumn<QByteArray>("handler");

        // An empty parent name selects the form's client area in components.
        const QString client;
        const QString panel = QStringLiteral("painelPrincipal");
        // Auto-sized labels take the size of their text: only their stored corner is fixed.
        QTest::newRow("Label1") << "Label1" << QByteArray("TLabel") << client << QRect(19, 20, -1, -1)
                                << QByteArray("Apenas clique e siga as instru\xc3\xa7\xc3\xb5" "es. F\xc3\xa1" "cil, sem precisar abrir o Terminal!")
                                << -1 << QByteArray("Label1Click");
        QTest::newRow("painelPrincipal") << "painelPrincipal" << QByteArray("TPanel") << client << QRect(24, 56, 565, 352)
                                         << QByteArray() << 0 << QByteArray();
        // The twelve buttons share one size, 240 by 23, in two columns at 26 and 290; tab order
        // runs along each row, left before right.
        const struct
        {
            const char *name;
            int left, top;
            QByteArray caption;
            int tabOrder;
            const char *handler;
        } buttons[] = {
            {"Button1", 26, 24, "Dock 2D", 0, "Button1Clic"},
            {"Button2", 290, 24, "Dock 3D (padr\xc3\xa3o)", 1, "Button2Clic"},
            {"Button19", 26, 104, "Mostrar arquivos ocultos", 2, "Button19Click"},
            {"Button22", 290, 104, "Esconder arquivos ocultos", 3, "Button22Click"},
            {"Button23", 26, 144, "Ativar menu Encerrar Finder", 4, "Button23Click"},
            {"Button24", 290, 144, "Desativar menu Encerrar Finder", 5, "Button24Click"},
            {"Button25", 26, 184, "Icone transparente nas apps ocultas", 6, "Button25Click"},
            {"Button26", 290, 184, "Icone normal nas apps ocultas", 7, "Button26Click"},
            {"Button6", 26, 224, "Desativar tela de travam. das apps", 8, "Button6Click"},
            {"Button7", 290, 224, "Ativar tela de travamento", 9, "Button7Click"},
            {"Button3", 26, 264, "Desativar o Dashboard", 10, "Button3Clic"},
            {"Button4", 290, 264, "Ativar o Dashboard", 11, "Button4Clic"},
        };
        for (const auto &b : buttons) {
            QTest::newRow(b.name) << QString::fromLatin1(b.name) << QByteArray("TButton") << panel
                                  << QRect(b.left, b.top, 240, 23) << b.caption << b.tabOrder << QByteArray(b.handler);
        }
        QTest::newRow("Label2") << "Label2" << QByteArray("TLabel") << panel << QRect(26, 64, -1, -1)
                                << QByteArray("Se voc\xc3\xaa gosta do estilo cl\xc3\xa1ssico do Dock, escolha o 2D. Mas \xc3\xa9 f\xc3\xa1" "cil voltar no 3D.")
                                << -1 << QByteArray();
        // Label3 has a fixed stored box and reuses Label1's click handler.
        QTest::newRow("Label3") << "Label3" << QByteArray("TLabel") << panel << QRect(26, 296, 510, 41)
                                << QByteArray("Desativar o Dashboard permite que voc\xc3\xaa use o bot\xc3\xa3o do meio do mouse em jogos como "
                                              "Left 4 Dead. Voc\xc3\xaa tamb\xc3\xa9m pode fechar abas do Chrome com ele.")
                                << -1 << QByteArray("Label1Click");
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, className);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QByteArray, caption);
        QFETCH(int, tabOrder);
        QFETCH(QByteArray, handler);

        // Reached through the field the layout filled, by its name.
        auto *widget = form->property(name.toLatin1()).value<QWidget *>();
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), name);
        QCOMPARE(QByteArray(widget->metaObject()->className()), className);
        // An empty parent means the client area; otherwise the named widget, found anywhere below
        // the form.
        QWidget *expectedParent = parent.isEmpty() ? form->ClientArea() : form->findChild<QWidget *>(parent);
        QCOMPARE(widget->parentWidget(), expectedParent);
        QCOMPARE(widget->pos(), geometry.topLeft());
        // Only rows with a stored width check the size; auto-sized labels are compared with their
        // size hint in labelsFitTheirText.
        if (geometry.width() > 0)
            QCOMPARE(widget->size(), geometry.size());
        auto *control = dynamic_cast<TControl *>(widget);
        QVERIFY(control);
        QCOMPARE(control->TabOrder(), tabOrder);
        QCOMPARE(control->OnClick.MethodName(), handler);
        // With no handler named there is no target to compare.
        if (handler.size())
            QCOMPARE(control->OnClick.Target(), form);
        if (auto *label = qobject_cast<TLabel *>(widget))
            QCOMPARE(label->Caption().toUtf8(), caption);
        if (auto *pushButton = qobject_cast<TButton *>(widget)) {
            QCOMPARE(pushButton->Caption().toUtf8(), caption);
            // No button is marked as a default one, in either of Qt's two senses.
            QVERIFY(!pushButton->isDefault() && !pushButton->autoDefault());
        }
    }

    void labelsFitTheirText()
    {
        // Auto-sized labels must match their size hint exactly.
        for (TLabel *label : {form->Label1, form->Label2, form->SLabelVersao}) {
            QCOMPARE(label->size(), label->sizeHint());
        }
        // Label3 wraps within its stored box instead, whatever its text.
        QVERIFY(form->Label3->wordWrap());
        const QString text = form->Label3->Caption();
        // Doubling the text makes it longer than the box holds; the size must still stay 510 by
        // 41.
        form->Label3->SetCaption(text + QLatin1Char(' ') + text);
        QCOMPARE(form->Label3->size(), QSize(510, 41));
        // Put back so later tests see the stored text.
        form->Label3->SetCaption(text);
    }

    void versionLabel()
    {
        QCOMPARE(form->SLabelVersao->Caption().toUtf8(), QByteArray("Vers\xc3\xa3o 1.0"));
        QCOMPARE(form->SLabelVersao->parentWidget(), form->ClientArea());
        // Anchored to the bottom right: 22 pixels from the right, 11 from the bottom.
        const QRect g = form->SLabelVersao->geometry();
        // The right margin is the client width minus the label's right edge; e.g. a label at x
        // 533, 60 wide, leaves 615 - 593 = 22.
        QCOMPARE(615 - (g.x() + g.width()), 22);
        QCOMPARE(446 - (g.y() + g.height()), 11);
    }

    void tabOrder()
    {
        const QStringList expected = {"Button1", "Button2", "Button19", "Button22", "Button23", "Button24",
                                      "Button25", "Button26", "Button6", "Button7", "Button3", "Button4"};
        QStringList chain;
        QWidget *widget = button("Button1");
        // Walks the focus chain from Button1, skipping hidden widgets and those that take no Tab
        // focus, recording one name per stop.
        for (int i = 0; i < expected.size(); ++i) {
            chain.append(widget->objectName());
            // A do-while, so the walk always leaves the current widget before testing the next.
            do
                widget = widget->nextInFocusChain();
            while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible());
        }
        QCOMPARE(chain, expected);
        // The panel and labels take no focus, so the walk above never stops on them.
        QCOMPARE(form->painelPrincipal->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form->Label1->focusPolicy(), Qt::NoFocus);
    }

    void labelsDoNothing()
    {
        // With nothing queued, any box shown would be recorded as unexpected and closed with
        // Escape.
        BoxAnswerer boxes;
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QTest::mouseClick(form->Label3, Qt::LeftButton);
        form->MenuSobre->Click();
        // Gives the answerer's 5 ms timer time to catch a box that might still be coming.
        QTest::qWait(50);
        QVERIFY(boxes.Shown().isEmpty());
        QVERIFY(calls().isEmpty());
    }

    void menuTree()
    {
        // The stored tree has two top items, while the menu bar checked below shows only one.
        TMenuItem *items = form->MainMenu->Items();
        QCOMPARE(items->Count(), 2);
        QCOMPARE(items->Item(0), form->AppMenu);
        QCOMPARE(items->Item(1), form->MenuSobre);
        QCOMPARE(form->AppMenu->Caption().toUtf8(), QByteArray("\xef\xa3\xbf"));
        QCOMPARE(form->AppMenu->Count(), 1);
        QCOMPARE(form->AppMenu->Item(0), form->AppAboutCmd);
        QCOMPARE(form->AppMenu->parent(), form);
        QCOMPARE(form->AppAboutCmd->parent(), form);
        QCOMPARE(form->AppAboutCmd->Caption(), QStringLiteral("Sobre o Vek Quilo para Mac OS X"));
        // Both about items share one handler, so either route opens the same box.
        QVERIFY(form->AppAboutCmd->OnClick == form->menuAboutClicavel->OnClick);
        QCOMPARE(form->AppAboutCmd->OnClick.MethodName(), QByteArray("MenuItem1Click"));
        QCOMPARE(form->AppAboutCmd->OnClick.Target(), form);
        // MenuSobre is stored hidden; the bar below shows only the application menu.
        QVERIFY(!form->MenuSobre->Visible());
        QCOMPARE(form->MenuSobre->Count(), 1);
        QCOMPARE(form->MenuSobre->Item(0), form->menuAboutClicavel);
        QCOMPARE(form->MenuSobre->OnClick.MethodName(), QByteArray("MenuSobreClick"));
        QCOMPARE(Application->Title(), QStringLiteral("Vek Quilo para Mac OS X"));

        // On screen: only the application menu, under the application's name.
        const QList<QAction *> bar = form->menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        // The bar's title carries an ampersand before the application name.
        QCOMPARE(bar.first()->text(), QStringLiteral("&Vek Quilo para Mac OS X"));
        const QList<QAction *> items0 = bar.first()->menu()->actions();
        QCOMPARE(items0.size(), 1);
        QCOMPARE(items0.first()->text(), QStringLiteral("Sobre o Vek Quilo para Mac OS X"));
    }

    void aboutBox_data()
    {
        QTest::addColumn<bool>("fromMenuBar");
        // Two routes to the same handler: the action in the menu bar, and the stored item's Click.
        QTest::newRow("application menu") << true;
        QTest::newRow("stored item") << false;
    }

    void aboutBox()
    {
        QFETCH(bool, fromMenuBar);
        // The click returns only once the box is closed; the answerer's timer fires while the box
        // is open, so Shown is filled by then.
        BoxAnswerer boxes({QStringLiteral("OK")});
        if (fromMenuBar)
            form->menuBar()->actions().first()->menu()->actions().first()->trigger();
        else
            form->menuAboutClicavel->Click();
        QCOMPARE(boxes.Shown().size(), 1);
        const ShownBox &box = boxes.Shown().first();
        QCOMPARE(box.title, QStringLiteral("Sobre o Vek Quilo para Mac OS X"));
        QCOMPARE(box.text, QStringLiteral("Vek Quilo para Mac OS X 1.0\r\n© 2026 Os autores do Vek Quilo\r\nhttps://vekquilo.example.org"));
        // The three lines of the text, joined by CRLF, appear as three lines in the box.
        QCOMPARE(box.shownText.split(QLatin1Char('\n')).size(), 3);
        // Notices carry flags 64 and the yes/no questions 68, as buttons also compares.
        QCOMPARE(box.flags, 64);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.icon, QMessageBox::Information);
        // Opening the about box runs no command.
        QVERIFY(calls().isEmpty());
    }

    // The box names the program from its texts at each click, never from the caption.
    void aboutBoxReadsTheTextsAtEachClick()
    {
        // Keeps the name, version and line-break texts, which this test replaces.
        Keep keepName(sappname), keepVersion(sver), keepBreak(s1);
        const QString caption = form->Caption();
        form->SetCaption(QStringLiteral("Outra legenda"));
        sappname = QStringLiteral("Nome");
        sver = QStringLiteral("2.5");
        // s1 is what goes between the name-and-version line and the next, as the startsWith check
        // shows.
        s1 = QStringLiteral("\n");
        BoxAnswerer boxes({QStringLiteral("OK")});
        form->AppAboutCmd->Click();
        // Caption put back before any comparison can return from the test.
        form->SetCaption(caption);
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().first().title, QStringLiteral("Sobre o Nome"));
        QVERIFY(boxes.Shown().first().text.startsWith(QStringLiteral("Nome 2.5\n©")));
    }

    void storedCaptionNamesTheAboutItem()
    {
        Keep keepVersion(sver);
        sver = QString();
        // CreateForm builds a second form, of the subclass declared above.
        TfrmVekQuiloAlt *alt = nullptr;
        Application->CreateForm(alt);
        QVERIFY(alt);
        QVERIFY(Application->MainForm() != alt);
        // The about item takes its name from the stored caption, while Caption() afterwards gives
        // the program's name.
        QCOMPARE(alt->AppAboutCmd->Caption(), QStringLiteral("Sobre o Legenda guardada"));
        QCOMPARE(alt->Caption(), QStringLiteral("Vek Quilo para Mac OS X"));
        // With sver emptied, the version label ends right after its prefix, in a space.
        QCOMPARE(alt->SLabelVersao->Caption().toUtf8(), QByteArray("Vers\xc3\xa3o "));
        // Deleted here, so later tests see only the main form.
        delete alt;
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        // Questions take the Dock or Finder title; the two crash-dialog rows are notices titled
        // with the caption.
        const QString dock = QStringLiteral("Reiniciar o Dock");
        const QString finder = QStringLiteral("Reiniciar o Finder");
        const QString caption = QStringLiteral("Vek Quilo para Mac OS X");
        const QString done = QStringLiteral("Feito :)");
        // Each call is the exact log line: the program name and every word its command line was
        // split into, in brackets.
        QTest::newRow("Dock 2D") << "Button1" << "defaults [write] [com.apple.dock] [no-glass] [-boolean] [YES]" << dock << dockPrompt;
        QTest::newRow("Dock 3D") << "Button2" << "defaults [write] [com.apple.dock] [no-glass] [-boolean] [NO]" << dock << dockPrompt;
        QTest::newRow("show hidden files") << "Button19" << "defaults [write] [com.apple.finder] [AppleShowAllFiles] [TRUE]" << finder << finderPrompt;
        QTest::newRow("hide hidden files") << "Button22" << "defaults [write] [com.apple.finder] [AppleShowAllFiles] [FALSE]" << finder << finderPrompt;
        QTest::newRow("Finder quit item on") << "Button23" << "defaults [write] [com.apple.finder] [QuitMenuItem] [-bool] [YES]" << finder << finderPrompt;
        QTest::newRow("Finder quit item off") << "Button24" << "defaults [write] [com.apple.finder] [QuitMenuItem] [-bool] [NO]" << finder << finderPrompt;
        QTest::newRow("translucent hidden apps") << "Button25" << "defaults [write] [com.apple.Dock] [showhidden] [-bool] [YES]" << dock << dockPrompt;
        QTest::newRow("normal hidden apps") << "Button26" << "defaults [write] [com.apple.Dock] [showhidden] [-bool] [NO]" << dock << dockPrompt;
        QTest::newRow("crash dialog off") << "Button6" << "defaults [write] [com.apple.CrashReporter] [DialogType] [none]" << caption << done;
        QTest::newRow("crash dialog on") << "Button7" << "defaults [write] [com.apple.CrashReporter] [DialogType] [prompt]" << caption << done;
        QTest::newRow("Dashboard off") << "Button3" << "defaults [write] [com.apple.dashboard] [mcx-disabled] [-boolean] [YES]" << dock << dockPrompt;
        QTest::newRow("Dashboard on") << "Button4" << "defaults [write] [com.apple.dashboard] [mcx-disabled] [-boolean] [NO]" << dock << dockPrompt;
    }

    // Each button runs its line, then asks (answered No) or confirms (answered OK).
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, call);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const bool notice = text == QLatin1String("Feito :)");
        // A notice is answered OK; a question is answered No, so no restart command joins the log.
        BoxAnswerer boxes({notice ? QStringLiteral("OK") : QStringLiteral("No")});
        QStringList callsWhenAsked;
        // Read while the box is open; because defaults sleeps 0.1 s first, a box shown before the
        // command ended would find an empty log.
        boxes.OnShown = [&](const ShownBox &) { callsWhenAsked = calls(); };
        QTest::mouseClick(button(name.toLatin1()), Qt::LeftButton);

        QCOMPARE(boxes.Shown().size(), 1);
        const ShownBox &box = boxes.Shown().first();
        QVERIFY(!box.unexpected);
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(box.flags, notice ? 64 : 68);
        QCOMPARE(box.buttons, notice ? QStringList{"OK"} : (QStringList{"Yes", "No"}));
        // The box comes only once the command has ended.
        QCOMPARE(callsWhenAsked, QStringList{call});
        // After the box the log still holds only the one call: No ran nothing further.
        QCOMPARE(calls(), QStringList{call});
    }

    void sameButtonTwice()
    {
        // One OK per click; an empty queue would close the second box with Escape and mark it
        // unexpected.
        BoxAnswerer boxes({QStringLiteral("OK"), QStringLiteral("OK")});
        QTest::mouseClick(button("Button7"), Qt::LeftButton);
        QTest::mouseClick(button("Button7"), Qt::LeftButton);
        QCOMPARE(boxes.Shown().size(), 2);
        QCOMPARE(calls().size(), 2);
        QCOMPARE(calls().at(0), calls().at(1));
    }

    void restartPrompts_data()
    {
        QTest::addColumn<bool>("finder");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // Yes restarts with killall and the process name; No and Escape both run nothing.
        QTest::newRow("Dock, Yes") << false << "Yes" << QStringList{"killall [Dock]"};
        QTest::newRow("Dock, No") << false << "No" << none;
        QTest::newRow("Dock, Escape") << false << "Esc" << none;
        QTest::newRow("Finder, Yes") << true << "Yes" << QStringList{"killall [Finder]"};
        QTest::newRow("Finder, No") << true << "No" << none;
        QTest::newRow("Finder, Escape") << true << "Esc" << none;
    }

    void restartPrompts()
    {
        QFETCH(bool, finder);
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        BoxAnswerer boxes({answer});
        // With true each asks before restarting.
        if (finder)
            form->RestartFinder(true);
        else
            form->RestartDock(true);
        QCOMPARE(boxes.Shown().size(), 1);
        const ShownBox &box = boxes.Shown().first();
        QCOMPARE(box.title, finder ? QStringLiteral("Reiniciar o Finder") : QStringLiteral("Reiniciar o Dock"));
        // Byte counts in UTF-8 pin the texts down, accented letters included.
        QCOMPARE(box.text.toUtf8().size(), finder ? 163 : 120);
        QCOMPARE(box.text, finder ? finderPrompt : dockPrompt);
        // Yes is the default button, so Return would restart.
        QCOMPARE(box.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(box.icon, QMessageBox::Information);
        // Readable at a glance: the Dock question a line a sentence, the
        // Finder's longer first sentence wrapped once at most.
        if (finder)
            QVERIFY2(box.shownLines >= 2 && box.shownLines <= 3, qPrintable(QString::number(box.shownLines)));
        else
            QCOMPARE(box.shownLines, 2);
        // Only Yes leaves a killall line in the log.
        QCOMPARE(calls(), expected);
    }

    void promptsAskOnlyWhenAsked()
    {
        BoxAnswerer boxes;
        // With false no question is asked and no restart runs; RodaCmd with both flags false runs
        // just its line.
        form->RestartDock(false);
        form->RestartFinder(false);
        form->RodaCmd(QStringLiteral("defaults read"), false, false);
        QVERIFY(boxes.Shown().isEmpty());
        QCOMPARE(calls(), QStringList{"defaults [read]"});
    }

    void bothFlagsAskDockFirst_data()
    {
        QTest::addColumn<QString>("dockAnswer");
        QTest::addColumn<QStringList>("atFinderQuestion");
        QTest::newRow("Yes") << "Yes" << QStringList{"defaults [x]", "killall [Dock]"};
        QTest::newRow("No") << "No" << QStringList{"defaults [x]"};
    }

    void bothFlagsAskDockFirst()
    {
        QFETCH(QString, dockAnswer);
        QFETCH(QStringList, atFinderQuestion);
        // The Dock question gets the row's answer; the Finder question, always second, gets Yes.
        BoxAnswerer boxes({dockAnswer, QStringLiteral("Yes")});
        QList<QStringList> callsAtEachBox;
        boxes.OnShown = [&](const ShownBox &) { callsAtEachBox.append(calls()); };
        // With both flags true RodaCmd runs its line, then asks about the Dock, then about the
        // Finder.
        form->RodaCmd(QStringLiteral("defaults x"), true, true);
        QCOMPARE(boxes.Shown().size(), 2);
        QCOMPARE(boxes.Shown().at(0).title, QStringLiteral("Reiniciar o Dock"));
        QCOMPARE(boxes.Shown().at(1).title, QStringLiteral("Reiniciar o Finder"));
        // The log at the second box shows whether the Dock restart had already run before the
        // Finder question.
        QCOMPARE(callsAtEachBox.at(1), atFinderQuestion);
        QCOMPARE(calls(), atFinderQuestion + QStringList{"killall [Finder]"});
    }

    // A restart that cannot start is an error, and the Finder question is not asked.
    void missingKillall()
    {
        // This folder has defaults but no killall, so answering Yes makes the restart fail to
        // start.
        usePath(QStringLiteral("nokillall"));
        BoxAnswerer boxes({QStringLiteral("Yes")});
        QString error;
        try {
            form->RodaCmd(QStringLiteral("defaults x"), true, true);
        } catch (const EProcess &e) {
            error = e.Message();
        }
        // The exception leaves RodaCmd, so the Finder question is never reached; its message has
        // no final period, unlike the box text in missingDefaults.
        QCOMPARE(error, QStringLiteral("Executable not found: \"killall\""));
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().first().title, QStringLiteral("Reiniciar o Dock"));
        QCOMPARE(calls(), QStringList{"defaults [x]"});
    }

    // Without `defaults` the command fails before "Feito :)"; the window goes on.
    void missingDefaults()
    {
        // No programs on PATH: the click shows the error box instead of the notice.
        usePath(QStringLiteral("empty"));
        BoxAnswerer boxes({QStringLiteral("OK")});
        QTest::mouseClick(button("Button6"), Qt::LeftButton);
        QCOMPARE(boxes.Shown().size(), 1);
        // The error box adds a period after the message, then errorTail.
        QCOMPARE(boxes.Shown().first().text.toUtf8(), QByteArray("Executable not found: \"defaults\".") + errorTail);

        // Restoring PATH and queueing a new answer shows the window still runs commands after the
        // error.
        usePath(QStringLiteral("bin"));
        boxes.Queue(QStringLiteral("OK"));
        QTest::mouseClick(button("Button6"), Qt::LeftButton);
        QCOMPARE(boxes.Shown().size(), 2);
        QCOMPARE(boxes.Shown().at(1).text, QStringLiteral("Feito :)"));
    }

    // A command that fails is reported; nothing claims the change was made.
    void failedCommand_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("error");
        // A script that ran and exited non-zero names its status; the message quotes the whole
        // command line.
        QTest::newRow("Dock row, exit 3") << "failing" << "Button1"
                                          << QByteArray("Command \"defaults write com.apple.dock no-glass -boolean YES\" failed with exit status 3.");
        QTest::newRow("notice row, exit 3") << "failing" << "Button7"
                                            << QByteArray("Command \"defaults write com.apple.CrashReporter DialogType prompt\" failed with exit status 3.");
        // A file that cannot be run says why; a program that ran and ended
        // with 127 is still a failed command.
        QTest::newRow("notice row, cannot run") << "unrunnable" << "Button6"
                                                << QByteArray("Command \"defaults write com.apple.CrashReporter DialogType none\" could not be run: Permission denied.");
        // ExitStatus is 127 both here and for a file that could not be run; these two rows expect
        // different messages, which StartError can tell apart.
        QTest::newRow("notice row, exit 127") << "exit127" << "Button6"
                                              << QByteArray("Command \"defaults write com.apple.CrashReporter DialogType none\" failed with exit status 127.");
    }

    void failedCommand()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QByteArray, error);
        usePath(path);
        BoxAnswerer boxes({QStringLiteral("OK")});
        QTest::mouseClick(button(name.toLatin1()), Qt::LeftButton);
        QCOMPARE(boxes.Shown().size(), 1);
        // Error boxes carry flags 17, unlike the 64 of notices and 68 of questions.
        QCOMPARE(boxes.Shown().first().flags, 17);
        // Titled with the same text as the window's caption.
        QCOMPARE(boxes.Shown().first().title, QStringLiteral("Vek Quilo para Mac OS X"));
        QCOMPARE(boxes.Shown().first().text.toUtf8(), error + errorTail);
    }

    // Should the child's status still be lost (here by ignoring SIGCHLD after
    // start-up), the box says so, and does not call the command failed.
    void statusLost()
    {
        // Ignoring SIGCHLD makes the system reap ended children itself, so waiting for the child
        // fails with ECHILD, the No child processes in the expected text.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction oldChild;
        // The old action is kept so it can be put back right after the click.
        QCOMPARE(::sigaction(SIGCHLD, &ignore, &oldChild), 0);
        BoxAnswerer boxes({QStringLiteral("OK")});
        QTest::mouseClick(button("Button6"), Qt::LeftButton);
        ::sigaction(SIGCHLD, &oldChild, nullptr);
        // The script did run and log its call; only its status could not be collected.
        QCOMPARE(calls(), QStringList{"defaults [write] [com.apple.CrashReporter] [DialogType] [none]"});
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().first().flags, 17);
        QCOMPARE(boxes.Shown().first().text.toUtf8(),
                 "The end of command \"defaults write com.apple.CrashReporter DialogType none\" could not be awaited, "
                 "so whether it worked is not known: No child processes." + errorTail);
    }

    void failedRestart()
    {
        // In failing, killall logs its call and then exits 1.
        usePath(QStringLiteral("failing"));
        BoxAnswerer boxes({QStringLiteral("Yes")});
        QString error;
        try {
            form->RestartFinder(true);
        } catch (const EProcess &e) {
            error = e.Message();
        }
        // Raised to the caller rather than shown in a box: the only box seen is the question.
        QCOMPARE(error, QStringLiteral("Command \"killall Finder\" failed with exit status 1"));
        QCOMPARE(calls(), QStringList{"killall [Finder]"});
        QCOMPARE(boxes.Shown().size(), 1);
    }

    void doneTakesTheCaptionOfTheMoment_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("changed") << QStringLiteral("Outra legenda");
        // An empty caption gives an empty title, not some other name.
        QTest::newRow("empty") << QString();
    }

    void doneTakesTheCaptionOfTheMoment()
    {
        QFETCH(QString, caption);
        Keep keepName(sappname);
        // A name the Done box must not use: its title comes from the caption at the moment of the
        // call.
        sappname = QStringLiteral("not this");
        const QString saved = form->Caption();
        form->SetCaption(caption);
        BoxAnswerer boxes({QStringLiteral("OK")});
        form->Done();
        // Caption restored before comparing, so a failure leaves the form as it was.
        form->SetCaption(saved);
        QCOMPARE(boxes.Shown().size(), 1);
        QCOMPARE(boxes.Shown().first().title, caption);
        QCOMPARE(boxes.Shown().first().text, QStringLiteral("Feito :)"));
        QCOMPARE(boxes.Shown().first().buttons, QStringList{"OK"});
    }
};

int main(int argc, char *argv[])
{
    // The platform and Application come first: initTestCase creates the window through
    // Application, and qExec runs it.
    TApplication::InitializePlatform(argc, argv);
    Application->SetTitle(QStringLiteral("Vek Quilo"));
    Application->Initialize();
    TestMainWindow test;
    const int result = QTest::qExec(&test, argc, argv);
    // qExec's count of failed tests goes through EndProgram, whose result is the exit code.
    return EndProgram(result);
}

#include "tst_mainwindow.moc"
