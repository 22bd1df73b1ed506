// The application object: title, icon, forms, the event loop, message boxes
// and the one place where errors from handlers end up.
#pragma once

#include "events.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

class QApplication;
class QSocketNotifier;
class TForm;

// Message box flags and answers, as callers pass and read them.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_YESNO = 0x04;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class TApplication : public QObject
{
    Q_OBJECT
public:
    // Brings up the widget set and creates the one application object.
    static void InitializePlatform(int &argc, char **argv);
    ~TApplication() override;

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title);

    // Loads the icon MAINICON and turns on the standard error box.
    void Initialize();

    // Creates a form from its stored layout. `reference` holds the form from
    // before its layout is read; it is emptied again when that fails.
    template<class T>
    void CreateForm(T *&reference)
    {
        T *form = new T();
        reference = form;
        try {
            Adopt(form);
        } catch (...) {
            reference = nullptr;
            throw;
        }
    }

    TForm *MainForm() const;

    // Shows the main form and handles events until the application terminates.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // A modal box; answers IDOK, IDCANCEL, IDYES or IDNO.
    int MessageBox(const QString &text, const QString &title, int flags);

    // Calls a handler; whatever it raises goes to HandleException.
    void Dispatch(const TNotifyEvent &event, TObject *sender);
    void HandleException(std::exception_ptr error) noexcept;

    // The text of the standard error box for an error message.
    static QString ErrorBoxText(const QString &message);

signals:
    void TitleChanged();

private:
    friend int HandleStartupError(std::exception_ptr error) noexcept;
    TApplication();
    void Adopt(TForm *form);
    bool ShowError(std::exception_ptr error);
    void OnQuitRequest();
    void Quit();

    std::unique_ptr<QApplication> m_qt;
    QString m_title;
    QPointer<TForm> m_mainForm;
    std::vector<QPointer<TForm>> m_forms;
    QSocketNotifier *m_quitNotifier = nullptr;
    bool m_initialized = false;
    bool m_terminated = false;
    bool m_handlingError = false;
};

extern TApplication *Application;

// For an error that escaped the start-up block: shows or prints it and
// returns the exit code.
int HandleStartupError(std::exception_ptr error) noexcept;

// Frees the application object with its forms and returns the exit code.
int EndProgram(int exitCode);
