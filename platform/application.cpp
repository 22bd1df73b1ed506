#include "application.h"

#include "exceptions.h"
#include "forms.h"
#include "quitsignals.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>

TApplication *Application = nullptr;

namespace {

// An ignored SIGCHLD survives exec, and with it the kernel reaps children by
// itself: the launcher could no longer wait for a command and read its status.
void restoreChildSignal()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
}

struct ErrorInfo
{
    QString className;
    QString message;
    bool silent = false;
};

ErrorInfo describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &e) {
        return {QString::fromLatin1(e.ClassName()), e.Message(), true};
    } catch (const Exception &e) {
        return {QString::fromLatin1(e.ClassName()), e.Message(), false};
    } catch (const std::exception &e) {
        return {QStringLiteral("Exception"), QString::fromUtf8(e.what()), false};
    } catch (...) {
        return {QStringLiteral("Exception"), QStringLiteral("Unknown error"), false};
    }
}

bool isQuitRequest(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EQuitRequest &) {
        return true;
    } catch (...) {
        return false;
    }
}

void printDescription(const ErrorInfo &info)
{
    std::printf("%s: %s\n", qPrintable(info.className), info.message.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Each of CR LF, CR and LF is one line break on screen.
QString displayLines(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// A desktop alert sets its text in a column as wide as its longest line, up
// to some sixty characters, and never wider than half the screen.
int textColumnWidth(const QLabel &label)
{
    const QFontMetrics metrics(label.font());
    int widest = 0;
    for (const QString &line : label.text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    int column = qMin(widest + 1, metrics.averageCharWidth() * 64);
    if (const QScreen *screen = label.screen())
        column = qMin(column, screen->availableGeometry().width() / 2);
    return column;
}

} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    for (const QPointer<TForm> &form : m_forms)
        delete form.data();
    m_forms.clear();
    m_mainForm = nullptr;
    delete m_quitNotifier;
    m_quitNotifier = nullptr;
    m_qt.reset();
}

void TApplication::InitializePlatform(int &argc, char **argv)
{
    if (Application)
        return;
    restoreChildSignal();
    auto *app = new TApplication();
    if (!QApplication::instance())
        app->m_qt = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Application = app;

    QuitSignals::Install();
    if (QuitSignals::Descriptor() >= 0) {
        app->m_quitNotifier = new QSocketNotifier(QuitSignals::Descriptor(), QSocketNotifier::Read);
        connect(app->m_quitNotifier, &QSocketNotifier::activated, app, &TApplication::OnQuitRequest);
    }
}

void TApplication::OnQuitRequest()
{
    QuitSignals::Clear();
    Quit();
}

// What the user of a desktop gets on quit: the window closes as if its close
// box was used, and the application terminates.
void TApplication::Quit()
{
    if (m_mainForm && m_mainForm->isVisible())
        m_mainForm->close();
    Terminate();
}

void TApplication::SetTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit TitleChanged();
}

void TApplication::Initialize()
{
    QImageReader reader(QStringLiteral(":/icons/MAINICON"), "ico");
    const QImage image = reader.read();
    if (!image.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
    m_initialized = true;
}

void TApplication::Adopt(TForm *form)
{
    m_forms.emplace_back(form);
    try {
        form->Construct();
    } catch (...) {
        m_forms.pop_back();
        delete form;
        throw;
    }
    if (!m_mainForm)
        m_mainForm = form;
}

TForm *TApplication::MainForm() const
{
    return m_mainForm.data();
}

void TApplication::Run()
{
    if (m_terminated)
        return;
    if (m_mainForm)
        m_mainForm->Show();
    if (!m_terminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::exit(0);
}

int TApplication::MessageBox(const QString &text, const QString &title, int flags)
{
    QWidget *parent = m_mainForm && m_mainForm->isVisible() ? m_mainForm.data() : nullptr;
    QMessageBox box(parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(m_title);
    // The texts as handed over, before line breaks are adapted for the screen.
    box.setProperty("messageText", text);
    box.setProperty("messageTitle", title);
    box.setProperty("messageFlags", flags);
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(displayLines(text));
    if (auto *heading = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    if (auto *body = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        body->setTextFormat(Qt::PlainText);
        // Left alone, the box takes the width of its short heading and breaks
        // the text into a narrow strip.
        body->setMinimumWidth(textColumnWidth(*body));
    }

    switch (flags & 0xF0) {
    case MB_ICONERROR:
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }

    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Choice> choices;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (const Choice &choice : choices)
        box.addButton(choice.button);
    box.setDefaultButton(choices.front().button);
    // The last button is the one Escape and the close box choose.
    box.setEscapeButton(box.button(choices.back().button));

    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (const Choice &choice : choices) {
        if (clicked == box.button(choice.button))
            return choice.answer;
    }
    return choices.back().answer;
}

void TApplication::Dispatch(const TNotifyEvent &event, TObject *sender)
{
    if (m_terminated || !event.Assigned())
        return;
    try {
        event.Invoke(sender);
    } catch (...) {
        HandleException(std::current_exception());
    }
}

QString TApplication::ErrorBoxText(const QString &message)
{
    QString text = message;
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
}

// Shows the error the way its moment calls for; true when the user chose to go on.
bool TApplication::ShowError(std::exception_ptr error)
{
    const ErrorInfo info = describe(error);
    if (info.silent)
        return true;
    if (m_handlingError) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (!m_initialized || m_terminated) {
        printDescription(info);
        return true;
    }
    m_handlingError = true;
    int answer = IDCANCEL;
    try {
        answer = MessageBox(ErrorBoxText(info.message), m_title, MB_OKCANCEL | MB_ICONERROR);
    } catch (...) {
        // An error while an error is shown: nothing is left to report it with.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    m_handlingError = false;
    return answer == IDOK;
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    if (isQuitRequest(error))
        Quit();
    else if (!ShowError(error))
        Terminate();
}

int HandleStartupError(std::exception_ptr error) noexcept
{
    constexpr int startupFailure = 217;
    if (!Application) {
        printDescription(describe(error));
        return startupFailure;
    }
    return Application->ShowError(error) ? startupFailure : 0;
}

int EndProgram(int exitCode)
{
    delete Application;
    Application = nullptr;
    return exitCode;
}
