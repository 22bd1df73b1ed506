#include "UnitFrm1.h"

#include "application.h"

int main(int argc, char *argv[])
try {
    TApplication::InitializePlatform(argc, argv);
    Application->SetTitle(QStringLiteral("Vek Quilo"));
    Application->Initialize();
    Application->CreateForm(frmVekQuilo);
    Application->Run();
    return EndProgram(0);
} catch (...) {
    // An error outside the event loop: shown, then the program ends.
    return EndProgram(HandleStartupError(std::current_exception()));
}
