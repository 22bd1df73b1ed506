// A program whose window fails in the middle of its OnCreate handler, started
// by the same six steps as the real one. CREATEFAILS_MODE picks other faults:
//   before-init  the start-up block fails before the error box is enabled
//   nested       a second error comes while the first one's box is open
#include "application.h"
#include "controls.h"
#include "exceptions.h"
#include "forms.h"

#include <QTimer>

namespace {

QByteArray mode()
{
    return qgetenv("CREATEFAILS_MODE");
}

} // namespace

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
        if (mode() == "nested") {
            QTimer::singleShot(100, this, [this] { Application->Dispatch(TNotifyEvent::Find(this, "Fail"), this); });
        }
        throw Exception(QStringLiteral("Second step failed"));
    }

    void Fail(TObject *) { throw Exception(QStringLiteral("While the box is open")); }
};

TfrmCreateFails *frmCreateFails = nullptr;

int main(int argc, char *argv[])
try {
    TApplication::InitializePlatform(argc, argv);
    Application->SetTitle(QStringLiteral("Create Fails"));
    if (mode() == "before-init")
        throw Exception(QStringLiteral("Before the box"));
    Application->Initialize();
    Application->CreateForm(frmCreateFails);
    Application->Run();
    return EndProgram(0);
} catch (...) {
    return EndProgram(HandleStartupError(std::current_exception()));
}

#include "createfails.moc"
