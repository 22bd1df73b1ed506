/*
 * Gives the main window its behaviour. FormCreate adds a first menu whose about command reuses the
 * handler of menuAboutClicavel, and sets the window and application titles from sappname. Each
 * button handler passes one defaults write command line to RodaCmd, with flags saying whether the
 * Dock or the Finder should be offered a restart. RodaCmd waits for the command and raises
 * EProcess on any failure, so a restart question or the Done box appears only after a command that
 * exited with status 0. Restart asks yes or no and, on yes, runs its killall line through RodaCmd
 * with both flags false, so it cannot ask again.
 */
#include "UnitFrm1.h"

#include "application.h"
#include "process.h"

#include <cstring>

QString s1 = QStringLiteral("\r\n");
QString s2 = QStringLiteral("\r\n\r\n");
QString sappname = QStringLiteral("Vek Quilo para Mac OS X");
QString sver = QStringLiteral("1.0");

TfrmVekQuilo *frmVekQuilo = nullptr;

void TfrmVekQuilo::FormCreate(TObject *)
{
    AppMenu = new TMenuItem(this);
    AppMenu->SetCaption(QStringLiteral("\uF8FF")); // the Apple logo heads the application menu
    // Index 0 puts this item first, and RebuildMenuBar in forms.cpp shows the item at index 0
    // under the application's title whenever that title is not empty.
    MainMenu->Items()->Insert(0, AppMenu);
    AppAboutCmd = new TMenuItem(this);
    // Caption() is read before SetCaption(sappname) below, so this text uses the caption that the
    // stored layout gave the window.
    AppAboutCmd->SetCaption(QStringLiteral("Sobre o ") + Caption());
    // Copies the handler reference, target and method both, so the new command calls the same slot
    // as menuAboutClicavel; a later change to menuAboutClicavel->OnClick is not followed.
    AppAboutCmd->OnClick = menuAboutClicavel->OnClick;
    AppMenu->Add(AppAboutCmd);
    SetCaption(sappname);
    // SetTitle emits TitleChanged only when the title differs, and a form that has bound its menu
    // through SetMenu rebuilds its menu bar on that signal.
    Application->SetTitle(sappname);
    SLabelVersao->SetCaption(QStringLiteral("Versão ") + sver);
}

void TfrmVekQuilo::MenuItem1Click(TObject *)
{
    const QString text = sappname + QLatin1Char(' ') + sver + s1
                         + QStringLiteral("© 2026 Os autores do Vek Quilo") + s1
                         + QStringLiteral("https://vekquilo.example.org");
    Application->MessageBox(text, QStringLiteral("Sobre o ") + sappname, MB_ICONINFORMATION);
}

void TfrmVekQuilo::Label1Click(TObject *) {}

void TfrmVekQuilo::MenuSobreClick(TObject *) {}

void TfrmVekQuilo::RodaCmd(const QString &commandLine, bool restartDock, bool restartFinder)
{
    int exitStatus = 0;
    int startError = 0;
    int waitError = 0;
    {
        // The inner block destroys the TProcess before any exception is raised or box is shown;
        // only the three results outlive it.
        TProcess process;
        process.SetCommandLine(commandLine);
        // poWaitOnExit is added to the options already set, so Execute returns only after the
        // command has ended and ExitStatus can be read at once.
        process.SetOptions(process.Options() | poWaitOnExit);
        process.Execute();
        exitStatus = process.ExitStatus();
        startError = process.StartError();
        waitError = process.WaitError();
    }
    // A command that did not do its work must not be followed by a restart
    // offer or "Feito :)" as if the preference had been written.
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // Checked in this order: not started, not awaited, abnormal end, then non-zero status. A
    // command exiting with 1 reaches the last check and raises "failed with exit status 1", which
    // Application->Dispatch hands to HandleException as an OK/Cancel error box.
    if (startError != 0)
        throw EProcess(QStringLiteral("Command \"%1\" could not be run: %2").arg(commandLine, reason(startError)));
    if (waitError != 0)
        throw EProcess(QStringLiteral("The end of command \"%1\" could not be awaited, so whether it worked is not known: %2")
                           .arg(commandLine, reason(waitError)));
    if (exitStatus < 0)
        throw EProcess(QStringLiteral("Command \"%1\" did not end normally").arg(commandLine));
    if (exitStatus > 0)
        throw EProcess(QStringLiteral("Command \"%1\" failed with exit status %2").arg(commandLine, QString::number(exitStatus)));
    // When both flags are set the Dock is asked first; no caller here sets both.
    if (restartDock)
        RestartDock(true);
    if (restartFinder)
        RestartFinder(true);
}

void TfrmVekQuilo::Restart(const QString &title, const QString &question, const QString &command, bool ask)
{
    // With ask false nothing runs at all, not even the command; every caller here passes true.
    if (!ask)
        return;
    const QString text = question + s1 + QStringLiteral("Se você escolher Não, precisará fazer logoff ou reiniciar.");
    // IDNO comes back for the No button and also for Escape or the close box; only IDYES runs the
    // command.
    if (Application->MessageBox(text, title, MB_ICONINFORMATION | MB_YESNO) == IDYES)
        RodaCmd(command, false, false);
}

void TfrmVekQuilo::RestartDock(bool ask)
{
    Restart(QStringLiteral("Reiniciar o Dock"),
            QStringLiteral("Reiniciar o Dock agora? Vai levar apenas alguns segundos."),
            QStringLiteral("killall Dock"), ask);
}

void TfrmVekQuilo::RestartFinder(bool ask)
{
    Restart(QStringLiteral("Reiniciar o Finder"),
            QStringLiteral("Reiniciar o Finder agora? Vai levar apenas alguns segundos e suas janelas de pastas serão fechadas."),
            QStringLiteral("killall Finder"), ask);
}

void TfrmVekQuilo::Done()
{
    const QString title = Caption();
    // The caption here is sappname after FormCreate; MessageBox shows it as the bold heading and
    // puts the application title on the box itself.
    Application->MessageBox(QStringLiteral("Feito :)"), title, MB_ICONINFORMATION);
}

void TfrmVekQuilo::Button1Clic(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.dock no-glass -boolean YES"), true, false);
}

void TfrmVekQuilo::Button2Clic(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.dock no-glass -boolean NO"), true, false);
}

void TfrmVekQuilo::Button19Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.finder AppleShowAllFiles TRUE"), false, true);
}

void TfrmVekQuilo::Button22Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.finder AppleShowAllFiles FALSE"), false, true);
}

void TfrmVekQuilo::Button23Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.finder QuitMenuItem -bool YES"), false, true);
}

void TfrmVekQuilo::Button24Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.finder QuitMenuItem -bool NO"), false, true);
}

void TfrmVekQuilo::Button25Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.Dock showhidden -bool YES"), true, false);
}

void TfrmVekQuilo::Button26Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.Dock showhidden -bool NO"), true, false);
}

void TfrmVekQuilo::Button6Click(TObject *)
{
    // No restart applies to this preference, so Done confirms it instead; when RodaCmd raises,
    // Done is skipped.
    RodaCmd(QStringLiteral("defaults write com.apple.CrashReporter DialogType none"), false, false);
    Done();
}

void TfrmVekQuilo::Button7Click(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.CrashReporter DialogType prompt"), false, false);
    Done();
}

void TfrmVekQuilo::Button3Clic(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.dashboard mcx-disabled -boolean YES"), true, false);
}

void TfrmVekQuilo::Button4Clic(TObject *)
{
    RodaCmd(QStringLiteral("defaults write com.apple.dashboard mcx-disabled -boolean NO"), true, false);
}
