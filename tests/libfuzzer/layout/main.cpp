// Builds the main window from the bytes as the program does from its stored
// layout, then runs its OnCreate. How to build and run it: CMakeLists.txt beside this file.
#include "UnitFrm1.h"

#include "application.h"
#include "exceptions.h"

#include <cstdint>

namespace {

// No Q_OBJECT of its own: to the reader it is a TfrmVekQuilo.
class Reader : public TfrmVekQuilo
{
public:
    using TForm::ReadLayout;
};

} // namespace

// Libraries under Qt that keep a buffer for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every window shown.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static int argc = 1;
    static char name[] = "layout_fuzzer";
    static char *argv[] = {name, nullptr};
    TApplication::InitializePlatform(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader form;
    try {
        form.ReadLayout(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
        form.OnCreate.Invoke(&form);
        form.Show();
    } catch (const EReadError &) {
    }
    return 0;
}
