// A program whose window fails in the middle of its OnCreate handler, started
// by the same six steps as the real one.
#include "application.h"
#include "controls.h"
#include "exceptions.h"
#include "forms.h"

class TfrmCreateFails : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
public:
    TLabel *Label1 = nullptr;

public slots:
    void FormCreate(TObject *)
    {
        SetCaption(QStringLiteral("first step done"));
        throw Exception(QStringLiteral("Second step failed"));
    }
};

TfrmCreateFails *frmCreateFails = nullptr;

int main(int argc, char *argv[])
try {
    TApplication::InitializePlatform(argc, argv);
    Application->SetTitle(QStringLiteral("Create Fails"));
    Application->Initialize();
    Application->CreateForm(frmCreateFails);
    Application->Run();
    return EndProgram(0);
} catch (...) {
    return EndProgram(Application ? Application->HandleStartupError(std::current_exception()) : 217);
}

#include "createfails.moc"
