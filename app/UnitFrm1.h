// The main window: twelve buttons that switch hidden Mac OS X preferences.
#pragma once

#include "controls.h"
#include "forms.h"
#include "menus.h"

// Texts of this unit, read afresh wherever they are used.
extern QString s1; // one line break
extern QString s2; // two line breaks
extern QString sappname;
extern QString sver;

class TfrmVekQuilo : public TForm
{
    Q_OBJECT
    // The stored layout fills these by name.
    Q_PROPERTY(TButton *Button1 MEMBER Button1)
    Q_PROPERTY(TButton *Button19 MEMBER Button19)
    Q_PROPERTY(TButton *Button2 MEMBER Button2)
    Q_PROPERTY(TButton *Button22 MEMBER Button22)
    Q_PROPERTY(TButton *Button23 MEMBER Button23)
    Q_PROPERTY(TButton *Button24 MEMBER Button24)
    Q_PROPERTY(TButton *Button25 MEMBER Button25)
    Q_PROPERTY(TButton *Button26 MEMBER Button26)
    Q_PROPERTY(TButton *Button3 MEMBER Button3)
    Q_PROPERTY(TButton *Button4 MEMBER Button4)
    Q_PROPERTY(TButton *Button6 MEMBER Button6)
    Q_PROPERTY(TButton *Button7 MEMBER Button7)
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TLabel *Label2 MEMBER Label2)
    Q_PROPERTY(TLabel *Label3 MEMBER Label3)
    Q_PROPERTY(TMainMenu *MainMenu MEMBER MainMenu)
    Q_PROPERTY(TMenuItem *MenuSobre MEMBER MenuSobre)
    Q_PROPERTY(TMenuItem *menuAboutClicavel MEMBER menuAboutClicavel)
    Q_PROPERTY(TPanel *painelPrincipal MEMBER painelPrincipal)
    Q_PROPERTY(TLabel *SLabelVersao MEMBER SLabelVersao)

public:
    TMenuItem *AppMenu = nullptr;
    TMenuItem *AppAboutCmd = nullptr;
    TButton *Button1 = nullptr;
    TButton *Button19 = nullptr;
    TButton *Button2 = nullptr;
    TButton *Button22 = nullptr;
    TButton *Button23 = nullptr;
    TButton *Button24 = nullptr;
    TButton *Button25 = nullptr;
    TButton *Button26 = nullptr;
    TButton *Button3 = nullptr;
    TButton *Button4 = nullptr;
    TButton *Button6 = nullptr;
    TButton *Button7 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TMainMenu *MainMenu = nullptr;
    TMenuItem *MenuSobre = nullptr;
    TMenuItem *menuAboutClicavel = nullptr;
    TPanel *painelPrincipal = nullptr;
    TLabel *SLabelVersao = nullptr;

public slots:
    void Button19Click(TObject *Sender);
    void Button1Clic(TObject *Sender);
    void Button22Click(TObject *Sender);
    void Button23Click(TObject *Sender);
    void Button24Click(TObject *Sender);
    void Button25Click(TObject *Sender);
    void Button26Click(TObject *Sender);
    void Button2Clic(TObject *Sender);
    void Button3Clic(TObject *Sender);
    void Button4Clic(TObject *Sender);
    void Button6Click(TObject *Sender);
    void Button7Click(TObject *Sender);
    void FormCreate(TObject *Sender);
    void Label1Click(TObject *Sender);
    void MenuItem1Click(TObject *Sender);
    void MenuSobreClick(TObject *Sender);

    // Runs one command line and waits for it, then asks about the restarts
    // the flags call for. A command that cannot start or fails raises EProcess.
    void RodaCmd(const QString &commandLine, bool restartDock, bool restartFinder);
    void RestartDock(bool ask);
    void RestartFinder(bool ask);
    void Done();

private:
    void Restart(const QString &title, const QString &question, const QString &command, bool ask);
};

extern TfrmVekQuilo *frmVekQuilo;
