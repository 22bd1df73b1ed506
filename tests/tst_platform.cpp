// The layer the windows are built on, exercised through small windows of its
// own: message boxes, the error box, layouts, forms, menus, handlers, the icon.
#include "application.h"
#include "controls.h"
#include "boxes.h"
#include "exceptions.h"
#include "forms.h"
#include "layout.h"
#include "menus.h"

#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

// ---------------------------------------------------------------------------
// Windows built from the layouts in support/layouts.

// Kept for the whole run, so that the windows the tests create and free are
// never the application's main form.
class TfrmHost : public TForm
{
    Q_OBJECT
};

// The forward declaration lets the global reference below be declared before the class body, so
// that FormCreate can compare itself against it.
class TfrmSample;
// CreateForm fills this reference when formFromLayout and the other sample tests create the
// window. FormCreate reads it, and cleanup resets it to null once the owning unique_ptr has freed
// the window.
TfrmSample *frmSample = nullptr;

// Each component field is declared as a property with the same name as the field. The tests expect
// CreateForm to fill every one of these fields from the stored layout.
class TfrmSample : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *lblFit MEMBER lblFit)
    Q_PROPERTY(TLabel *lblWrapped MEMBER lblWrapped)
    Q_PROPERTY(TLabel *lblCorner MEMBER lblCorner)
    Q_PROPERTY(TPanel *pnlMain MEMBER pnlMain)
    Q_PROPERTY(TButton *btnFirst MEMBER btnFirst)
    Q_PROPERTY(TButton *btnSecond MEMBER btnSecond)
    Q_PROPERTY(TButton *btnLast MEMBER btnLast)

public:
    TLabel *lblFit = nullptr;
    TLabel *lblWrapped = nullptr;
    TLabel *lblCorner = nullptr;
    TPanel *pnlMain = nullptr;
    TButton *btnFirst = nullptr;
    TButton *btnSecond = nullptr;
    TButton *btnLast = nullptr;

    // This counts the runs of FormCreate. formFromLayout expects exactly one run per creation.
    int created = 0;
    // Holds the result of FormCreate's check. It is true only if the global reference already
    // pointed at this window when OnCreate ran.
    bool referenceSetOnCreate = false;
    // Every click handler appends its sender here in arrival order. eventsBoundByName compares the
    // whole sequence, so both order and omissions count.
    QList<QObject *> clicks;

public slots:
    void FormCreate(TObject *)
    {
        ++created;
        // This is true only when CreateForm has assigned frmSample before the OnCreate handler
        // runs. formFromLayout asserts that it is true.
        referenceSetOnCreate = frmSample == this;
    }
    // The button handler and the label handler write to the same list, so one comparison checks
    // clicks across both kinds of control.
    void ButtonClick(TObject *Sender) { clicks.append(Sender); }
    void LabelClick(TObject *Sender) { clicks.append(Sender); }
};

class TfrmMenus : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TMainMenu *mnuMain MEMBER mnuMain)
    Q_PROPERTY(TMenuItem *mnuFile MEMBER mnuFile)
    Q_PROPERTY(TMenuItem *mnuOpen MEMBER mnuOpen)
    Q_PROPERTY(TMenuItem *mnuSave MEMBER mnuSave)
    Q_PROPERTY(TMenuItem *mnuHidden MEMBER mnuHidden)
    Q_PROPERTY(TMenuItem *mnuSecret MEMBER mnuSecret)
    Q_PROPERTY(TMenuItem *mnuHelp MEMBER mnuHelp)
    Q_PROPERTY(TMenuItem *mnuAbout MEMBER mnuAbout)

public:
    TMainMenu *mnuMain = nullptr;
    TMenuItem *mnuFile = nullptr;
    TMenuItem *mnuOpen = nullptr;
    TMenuItem *mnuSave = nullptr;
    TMenuItem *mnuHidden = nullptr;
    TMenuItem *mnuSecret = nullptr;
    TMenuItem *mnuHelp = nullptr;
    TMenuItem *mnuAbout = nullptr;

    // The items' handler records senders in click order. menuActionsDispatch expects Save before
    // Open because it chooses them in that order.
    QList<QObject *> senders;

public slots:
    void ItemClick(TObject *Sender) { senders.append(Sender); }
    // The error box is expected to show this message with a full stop added and errorTail
    // appended, as menuActionsDispatch checks.
    void FailingClick(TObject *) { throw Exception(QStringLiteral("The about box is missing")); }
};

// This global is filled by CreateForm and reset by cleanup, like frmSample.
TfrmMenus *frmMenus = nullptr;

// Windows whose layouts cannot be read or bound.
class TfrmUnknownClass : public TForm
{
    Q_OBJECT
};

// The paired row in layoutReadErrors_data expects the error to name lblStray, a component that
// this class has no field for.
class TfrmNoField : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *lblKnown MEMBER lblKnown)
public:
    TLabel *lblKnown = nullptr;
};

// The field named lblTitle is declared as a TButton. The paired row expects the read error to name
// lblTitle.
class TfrmWrongField : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TButton *lblTitle MEMBER lblTitle)
public:
    TButton *lblTitle = nullptr;
};

// The paired row expects the error to name btnGoClick, because the only slot with that name takes
// no sender.
class TfrmNoHandler : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TButton *btnGo MEMBER btnGo)
public:
    TButton *btnGo = nullptr;
public slots:
    // The name is right but a handler takes its sender.
    void btnGoClick() {}
};

// The paired row expects the error to name FontColour as the property that cannot be set on
// lblText.
class TfrmUnknownProperty : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *lblText MEMBER lblText)
public:
    TLabel *lblText = nullptr;
};

// The paired row expects the error to name btnInMenu, a button placed inside the main menu.
class TfrmControlInMenu : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TMainMenu *mnuMain MEMBER mnuMain)
    Q_PROPERTY(TButton *btnInMenu MEMBER btnInMenu)
public:
    TMainMenu *mnuMain = nullptr;
    TButton *btnInMenu = nullptr;
};

// The paired row expects the error to name mnuStray, a menu item that is not placed under a menu.
class TfrmItemOutsideMenu : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TMenuItem *mnuStray MEMBER mnuStray)
public:
    TMenuItem *mnuStray = nullptr;
};

// The paired row expects the error to name the class in upper case, as TFRMNOLAYOUT.
class TfrmNoLayout : public TForm
{
    Q_OBJECT
};

// The paired row expects the error to mention TfrmSample, the class that this window's layout
// names at its root.
class TfrmOtherRoot : public TForm
{
    Q_OBJECT
};

class TfrmUnclosedString : public TForm
{
    Q_OBJECT
};

// The paired row expects the error to mention frmMissingEnd, the object left without its end.
class TfrmMissingEnd : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *lblText MEMBER lblText)
public:
    TLabel *lblText = nullptr;
};

// Its OnCreate uses a field that the layout leaves out, as the main window's
// does with its menu and version label.
class TfrmUnboundField : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *lblShown MEMBER lblShown)
    Q_PROPERTY(TLabel *lblMissing MEMBER lblMissing)
public:
    TLabel *lblShown = nullptr;
    TLabel *lblMissing = nullptr;
public slots:
    // lblMissing would still be null here. The test passes only if the read error naming Field
    // lblMissing is raised before this handler can run.
    void FormCreate(TObject *) { lblMissing->SetCaption(lblShown->Caption()); }
};

// A window read from a layout that the test writes.
class TfrmText : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TPanel *pnlBox MEMBER pnlBox)
    Q_PROPERTY(TLabel *lblText MEMBER lblText)
    Q_PROPERTY(TMainMenu *mnuMain MEMBER mnuMain)
    Q_PROPERTY(TMenuItem *mnuItem MEMBER mnuItem)
public:
    using TForm::ReadLayout;
    // The using-declaration makes ReadLayout callable from layoutLimits, which reads text it has
    // built itself into a TfrmText made with new rather than through CreateForm.
    TPanel *pnlBox = nullptr;
    TLabel *lblText = nullptr;
    TMainMenu *mnuMain = nullptr;
    TMenuItem *mnuItem = nullptr;
};

// ---------------------------------------------------------------------------

// Handlers as any object may offer them, and things that look like them.
class Handlers : public QObject
{
    Q_OBJECT
public:
    // This is the text that Fails throws. errorBox loads each data row's message into it.
    QString message;
    // When this is a null string, Fails leaves the application title alone. The isNull check keeps
    // an empty title distinct from no title.
    QString titleOnFailure;
    // The handlers that take a sender append it here. Tests compare this list to confirm that a
    // handler ran and with which sender.
    QList<QObject *> senders;
    // Set by Aborts just before it throws, so abortShowsNoBox can tell that the handler really
    // ran.
    bool aborted = false;

    // This has the right signature but is not a slot. findHandler expects Find to reject it.
    Q_INVOKABLE void Invokable(TObject *Sender) { senders.append(Sender); }

signals:
    // A signal with the handler signature. findHandler expects Find to reject it as well.
    void Signalled(TObject *Sender);

public slots:
    // Counts and Other share one signature. handlerCopies uses the pair to show that equality
    // compares the method as well as the target.
    void Counts(TObject *Sender) { senders.append(Sender); }
    void Other(TObject *Sender) { senders.append(Sender); }
    // This slot and NoArgs have the right names but the wrong parameters. Find is expected to
    // return an unassigned event for both.
    void TakesInt(int) {}
    void NoArgs() {}
    // The title changes first, so errorBox can check that the box heading is the title at the
    // moment of the throw.
    void Fails(TObject *)
    {
        if (!titleOnFailure.isNull())
            Application->SetTitle(titleOnFailure);
        throw Exception(message);
    }
    // abortShowsNoBox expects this EAbort to pass through Dispatch without showing any box.
    void Aborts(TObject *)
    {
        aborted = true;
        throw EAbort(QStringLiteral("Operation aborted"));
    }
};

namespace {

// init sets this title before every test. The menu bar shows it, prefixed with '&', as the first
// menu's title.
const QString testTitle = QStringLiteral("Platform Tests");
// Every error box text ends with this tail, with the line breaks written as lone \r.
const QString errorTail = QStringLiteral("\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");

// Records one creation attempt: whether EReadError was raised, its message, and whether the
// reference was left null.
struct ReadOutcome
{
    bool raised = false;
    QString message;
    bool referenceCleared = false;
};

using CreateAttempt = ReadOutcome (*)();

// Each instantiation is a plain function with the same signature, so one data table can hold
// attempts on many form classes as CreateAttempt values.
template<class T>
ReadOutcome tryCreate()
{
    // The reference starts as null. layoutReadErrors expects it to be null again after a failed
    // read, not left pointing at a half-built window.
    T *reference = nullptr;
    ReadOutcome outcome;
    try {
        // Only EReadError is caught here. Any other exception leaves the test function and fails
        // the row.
        Application->CreateForm(reference);
    } catch (const EReadError &error) {
        outcome.raised = true;
        outcome.message = error.Message();
    }
    outcome.referenceCleared = reference == nullptr;
    // The window is freed only when creation succeeded. On a failure there is nothing to free,
    // since the reference is expected to be null.
    if (!outcome.raised)
        delete reference;
    return outcome;
}

// TfrmText's layout with one more property line, first in the object named
// `owner`. Each object's line is fixed: frmText's is line 4, pnlBox's 7,
// lblText's 10, mnuMain's 14.
QByteArray textLayout(const QByteArray &owner, const QByteArray &line)
{
    auto slot = [&](const char *name) { return owner == name ? line : QByteArray(); };
    return "object frmText: TfrmText\n"
           "  Width = 200\n"
           "  Height = 100\n"
           "  " + slot("frmText") + "\n"
           "  Menu = mnuMain\n"
           "  object pnlBox: TPanel\n"
           "    " + slot("pnlBox") + "\n"
           "    TabOrder = 0\n"
           "    object lblText: TLabel\n"
           "      " + slot("lblText") + "\n"
           "    end\n"
           "  end\n"
           "  object mnuMain: TMainMenu\n"
           "    " + slot("mnuMain") + "\n"
           "    object mnuItem: TMenuItem\n"
           "      Caption = 'Item'\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// TfrmText's layout with panels in panels and items in items, as deep as `depth`.
QByteArray nestedLayout(int depth)
{
    // For example, a depth of 5 gives inner 3. The label side is then the window, three panels and
    // the label. The menu side is the window, mnuMain and three items, so both sides reach five
    // levels.
    const int inner = depth - 2; // below the window, and the label or the main menu
    QByteArray text = "object frmText: TfrmText\nWidth = 200\nHeight = 100\nMenu = mnuMain\n";
    // Every level repeats the same panel name and TabOrder. Each nested object is closed by one of
    // the end lines added after the label.
    text += QByteArray("object pnlBox: TPanel\nTabOrder = 0\n").repeated(inner);
    text += "object lblText: TLabel\nCaption = 'deep'\nend\n";
    text += QByteArray("end\n").repeated(inner);
    text += "object mnuMain: TMainMenu\n";
    // The menu items nest inside each other, one per level, and the line that follows closes them
    // all.
    text += QByteArray("object mnuItem: TMenuItem\nCaption = 'Deeper'\n").repeated(inner);
    text += QByteArray("end\n").repeated(inner);
    // The first end closes mnuMain and the last one closes the window.
    return text + "end\nend\n";
}

// Returns the window in a unique_ptr, so it is freed when the test function returns. That keeps
// cleanup's count of open forms at 1.
template<class T>
std::unique_ptr<T> create(T *&reference)
{
    Application->CreateForm(reference);
    return std::unique_ptr<T>(reference);
}

// Counts the top-level widgets that inherit TForm. Between tests only the host should remain, so
// cleanup expects 1.
int openForms()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->inherits("TForm") ? 1 : 0;
    return count;
}

// A box as it is on screen.
struct LiveBox
{
    // The bold title text shown at the top of the box. messageBoxAnswers expects it to equal the
    // title argument.
    QString heading;
    bool headingBold = false;
    QString body;
    // Read from the box's messageText property. messageBoxLineBreaks expects it to hold the
    // caller's text before the line breaks are changed.
    QString handedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Button texts with mnemonic ampersands removed, sorted so that comparisons do not depend on
    // the order the buttons were added.
    QStringList buttons;
    QString defaultButton;
};

LiveBox inspect(QMessageBox *box)
{
    LiveBox live;
    live.heading = box->text();
    // Finds the box's own text label by its internal object name. If the label is not found,
    // headingBold stays false and messageBoxAnswers fails.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        live.headingBold = label->font().bold();
    live.body = box->informativeText();
    live.handedText = box->property("messageText").toString();
    live.icon = box->icon();
    for (QAbstractButton *button : box->buttons())
        live.buttons.append(button->text().remove(QLatin1Char('&')));
    // Sorting is the reason the expected lists in messageBoxAnswers_data are alphabetical, for
    // example No before Yes and Cancel before OK.
    live.buttons.sort();
    if (box->defaultButton())
        live.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
    return live;
}

// Returns the active modal widget only if it is a visible QMessageBox, and null otherwise. The
// close-box timer relies on that null to keep polling.
QMessageBox *openBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (const QAction *action : bar->actions())
        titles.append(action->text());
    return titles;
}

QStringList entries(const QMenu *menu)
{
    QStringList texts;
    // A null menu yields an empty list, so a missing menu compares unequal rather than crashing.
    for (const QAction *action : menu ? menu->actions() : QList<QAction *>())
        texts.append(action->text());
    return texts;
}

QMenu *menuAt(QMenuBar *bar, int index)
{
    // QList::value returns null past the end, so an index beyond the bar gives a null menu instead
    // of an out-of-range access.
    return bar->actions().value(index) ? bar->actions().value(index)->menu() : nullptr;
}

// Chooses the entry of the bar's menu at `index` with that text, as a click does.
bool choose(QMenuBar *bar, int index, const QString &text)
{
    // Triggers the first action whose text matches exactly. It returns false when the menu is
    // absent or no entry matches, which the callers' QVERIFY reports.
    const QMenu *menu = menuAt(bar, index);
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

// Registering the function pointer type lets layoutReadErrors_data use CreateAttempt as a column
// type.
Q_DECLARE_METATYPE(CreateAttempt)

class TestPlatform : public QObject
{
    Q_OBJECT

private:
    // Created first and kept for the whole run. layoutReadErrors checks that the main form is
    // still this window after every failed creation.
    TfrmHost *host = nullptr;

private slots:
    void initTestCase()
    {
        // Because this is the first CreateForm call, the host becomes the main form. The next line
        // asserts that.
        Application->CreateForm(host);
        QCOMPARE(Application->MainForm(), host);
    }

    void init() { Application->SetTitle(testTitle); }

    // The globals are reset because the unique_ptr of the finished test has already freed their
    // windows. An open-form count of 1 shows that nothing else survived.
    void cleanup()
    {
        frmSample = nullptr;
        frmMenus = nullptr;
        QCOMPARE(openForms(), 1);
    }

    // ---- Message boxes ----------------------------------------------------

    void messageBoxAnswers_data()
    {
        // flags goes straight to MessageBox. The other columns give the icon, sorted buttons,
        // default button and return value that those flags must produce.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("answer");

        const QStringList ok{QStringLiteral("OK")};
        const QStringList yesNo{QStringLiteral("No"), QStringLiteral("Yes")};
        const QStringList okCancel{QStringLiteral("Cancel"), QStringLiteral("OK")};
        const auto info = QMessageBox::Information;
        const auto caution = QMessageBox::Warning;
        // Escape on an OK-only box gives OK's answer. On the other boxes, Escape and the close box
        // give the same answer as No or Cancel.
        QTest::newRow("information, OK") << 64 << "OK" << info << ok << "OK" << 1;
        QTest::newRow("information, Escape") << 64 << "Esc" << info << ok << "OK" << 1;
        QTest::newRow("yes/no, Yes") << 68 << "Yes" << info << yesNo << "Yes" << 6;
        QTest::newRow("yes/no, No") << 68 << "No" << info << yesNo << "Yes" << 7;
        QTest::newRow("yes/no, Escape") << 68 << "Esc" << info << yesNo << "Yes" << 7;
        QTest::newRow("yes/no, close box") << 68 << "Close" << info << yesNo << "Yes" << 7;
        QTest::newRow("caution, OK") << 17 << "OK" << caution << okCancel << "OK" << 1;
        QTest::newRow("caution, Cancel") << 17 << "Cancel" << caution << okCancel << "OK" << 2;
        QTest::newRow("caution, Escape") << 17 << "Esc" << caution << okCancel << "OK" << 2;
    }

    void messageBoxAnswers()
    {
        QFETCH(int, flags);
        QFETCH(QString, press);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(int, answer);

        QList<LiveBox> seen;
        std::unique_ptr<BoxAnswerer> answerer;
        QTimer closer;
        // The close box cannot be pressed through an answerer, so a 5 ms timer polls for the open
        // box, inspects it, closes it from the window and stops itself.
        if (press == QLatin1String("Close")) {
            closer.setInterval(5);
            connect(&closer, &QTimer::timeout, this, [&] {
                if (QMessageBox *box = openBox()) {
                    closer.stop();
                    seen.append(inspect(box));
                    box->close();
                }
            });
            closer.start();
        } else {
            answerer = std::make_unique<BoxAnswerer>(QStringList{press});
            // Inspection happens inside OnShown, while the box is still on screen, because after
            // MessageBox returns there is no box left to look at.
            answerer->OnShown = [&](const ShownBox &) { seen.append(inspect(openBox())); };
        }

        // The title contains non-ASCII characters, which checks that UTF-8 text reaches the
        // heading unchanged.
        const QString title = QStringLiteral("Título da caixa");
        QCOMPARE(Application->MessageBox(QStringLiteral("Texto"), title, flags), answer);
        QCOMPARE(seen.size(), 1);
        const LiveBox &box = seen.first();
        QCOMPARE(box.heading, title);
        QVERIFY(box.headingBold);
        // The message text is expected in the box's informative text, below the bold heading that
        // carries the title.
        QCOMPARE(box.body, QStringLiteral("Texto"));
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.defaultButton, defaultButton);
    }

    void messageBoxLineBreaks()
    {
        // Each of \r\n, \r and \n must become a single \n. So "four\r\n\r\nsix" becomes
        // "four\n\nsix", and the trailing \r becomes a trailing \n.
        const QString text = QStringLiteral("one\r\ntwo\rthree\nfour\r\n\r\nsix\r");
        QList<LiveBox> seen;
        BoxAnswerer answerer({QStringLiteral("OK")});
        answerer.OnShown = [&](const ShownBox &) { seen.append(inspect(openBox())); };
        Application->MessageBox(text, QStringLiteral("Quebras"), MB_ICONINFORMATION);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().body, QStringLiteral("one\ntwo\nthree\nfour\n\nsix\n"));
        QCOMPARE(seen.first().handedText, text);
    }

    // The text gets a column of a readable width: short lines stay whole,
    // long ones wrap, and the box stays within the screen.
    void messageBoxWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        const QString sentence = QStringLiteral("Uma frase de tamanho comum, com umas dez palavras nela. ");
        QTest::newRow("short") << QStringLiteral("Feito :)") << 1 << 1;
        QTest::newRow("two sentences, two lines") << QStringLiteral("Vai levar apenas alguns segundos, nada mais.\r\n"
                                                                    "Se você escolher Não, precisará reiniciar.")
                                                  << 2 << 2;
        QTest::newRow("long paragraph wraps") << sentence.repeated(12) << 6 << 24;
    }

    void messageBoxWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        BoxAnswerer answerer({QStringLiteral("OK")});
        Application->MessageBox(text, QStringLiteral("Largura"), MB_ICONINFORMATION);
        QCOMPARE(answerer.Shown().size(), 1);
        const ShownBox &box = answerer.Shown().first();
        // shownLines is the number of lines the box actually laid out. The failure message prints
        // it, so a bad wrap shows its count.
        QVERIFY2(box.shownLines >= minLines && box.shownLines <= maxLines, qPrintable(QString::number(box.shownLines)));
        // The box must fit the screen even for the twelve-sentence paragraph.
        QVERIFY2(box.width <= box.screenWidth, qPrintable(QStringLiteral("%1 > %2").arg(box.width).arg(box.screenWidth)));
    }

    // ---- The standard error box ------------------------------------------

    void errorBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("lines"); // on screen: none of the short lines is broken
        // The full stop is added unless the message already ends with one. "?" still gets one, and
        // an empty message stays empty. The lines column counts the message line, the blank line,
        // and the two tail lines: 4.
        QTest::newRow("full stop added") << "Disk full" << "Disk full." << 4;
        QTest::newRow("full stop kept") << "Disk full." << "Disk full." << 4;
        QTest::newRow("other mark gets one") << "Disk full?" << "Disk full?." << 4;
        QTest::newRow("empty message") << "" << "" << 4;
        // The \r\n inside the message adds one more line to the count, which gives 5.
        QTest::newRow("UTF-8 and line breaks") << "Não foi possível\r\nabrir" << "Não foi possível\r\nabrir." << 5;
    }

    void errorBox()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        Handlers handlers;
        handlers.message = message;
        // The heading is the title when the error happens, not an earlier one.
        handlers.titleOnFailure = QStringLiteral("Title at the moment of failure");
        QObject sender;
        BoxAnswerer answerer({QStringLiteral("OK")});

        // Dispatch is expected to catch the handler's exception and show the error box itself, so
        // the call returns normally with the answer OK.
        Application->Dispatch(TNotifyEvent::Find(&handlers, "Fails"), &sender);
        QCOMPARE(answerer.Shown().size(), 1);
        const ShownBox &box = answerer.Shown().first();
        QCOMPARE(box.title, handlers.titleOnFailure);
        QCOMPARE(box.text, shown + errorTail);
        // These are the same flags as the "caution" rows in messageBoxAnswers, which give the
        // Warning icon and the OK and Cancel buttons.
        QCOMPARE(box.flags, 17);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.shownLines, lines);

        // OK: the program goes on.
        QVERIFY(!Application->Terminated());
        Application->Dispatch(TNotifyEvent::Find(&handlers, "Counts"), &sender);
        QCOMPARE(handlers.senders, QList<QObject *>{&sender});
    }

    void abortShowsNoBox()
    {
        Handlers handlers;
        QObject sender;
        BoxAnswerer answerer({QStringLiteral("OK")});
        Application->Dispatch(TNotifyEvent::Find(&handlers, "Aborts"), &sender);
        QVERIFY(handlers.aborted);
        QVERIFY(answerer.Shown().isEmpty());
        // Pending is 1 because the queued OK answer was never used: no box appeared for it to
        // answer.
        QCOMPARE(answerer.Pending(), 1);
        Application->Dispatch(TNotifyEvent::Find(&handlers, "Counts"), &sender);
        QCOMPARE(handlers.senders, QList<QObject *>{&sender});
    }

    // ---- Layout text --------------------------------------------------------

    void layoutValues_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");

        // The kinds are stored as plain ints so they fit an int column. layoutValues converts
        // value.kind to int before comparing.
        const int i = LayoutValue::Integer, s = LayoutValue::String, id = LayoutValue::Identifier, set = LayoutValue::Set;
        QTest::newRow("integer") << QByteArray("615") << i << qint64(615) << QString() << QStringList();
        QTest::newRow("negative integer") << QByteArray("-7") << i << qint64(-7) << QString() << QStringList();
        QTest::newRow("identifier") << QByteArray("poDesktopCenter") << id << qint64(0) << "poDesktopCenter" << QStringList();
        QTest::newRow("set") << QByteArray("[akRight, akBottom]") << set << qint64(0) << QString()
                             << QStringList{"akRight", "akBottom"};
        QTest::newRow("empty set") << QByteArray("[]") << set << qint64(0) << QString() << QStringList();
        QTest::newRow("string") << QByteArray("'Dock 2D'") << s << qint64(0) << "Dock 2D" << QStringList();
        QTest::newRow("empty string") << QByteArray("''") << s << qint64(0) << "" << QStringList();
        // Inside quotes, a doubled apostrophe stands for one apostrophe, so "'it''s'''" reads as
        // "it's'".
        QTest::newRow("doubled apostrophe") << QByteArray("'it''s'''") << s << qint64(0) << "it's'" << QStringList();
        // Character codes written outside the quotes join with the quoted parts into one string,
        // with no separator between them.
        QTest::newRow("codes joined") << QByteArray("'a'#10'b'#13#10'c'") << s << qint64(0) << "a\nb\r\nc" << QStringList();
        QTest::newRow("codes only") << QByteArray("#65#66") << s << qint64(0) << "AB" << QStringList();
        // Raw UTF-8 bytes inside a string must come back as the same characters, including a
        // four-byte sequence.
        QTest::newRow("UTF-8") << QByteArray("'Instru\xc3\xa7\xc3\xb5" "es \xe2\x80\x94 f\xc3\xa1" "cil \xf0\x9f\x98\x80'") << s
                               << qint64(0) << QString::fromUtf8("Instru\xc3\xa7\xc3\xb5" "es \xe2\x80\x94 f\xc3\xa1" "cil \xf0\x9f\x98\x80")
                               << QStringList();
    }

    void layoutValues()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, kind);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QFETCH(QStringList, items);

        // The value is followed by a \r\n line end and a second property. The checks then confirm
        // that the value stops at the line end and that After still reads as the next property.
        const LayoutObject root = ParseLayout("object Thing1: TThing\n  Value = " + source + "\r\n  After = 1\nend\n");
        QCOMPARE(root.properties.size(), 2);
        const LayoutValue &value = root.properties.first().value;
        QCOMPARE(int(value.kind), kind);
        QCOMPARE(value.integer, integer);
        QCOMPARE(value.text, text);
        QCOMPARE(value.items, items);
        QCOMPARE(root.properties.at(1).name, QByteArray("After"));
    }

    void layoutSyntaxErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("mentions");
        // The apostrophe on the next line must not close it.
        QTest::newRow("string open at end of line") << QByteArray("object A: TA\n  Caption = 'open\n  Hint = '\nend\n") << "line 2:";
        // A string left open at the end of the text is reported on the line where it started.
        QTest::newRow("string open at end of text") << QByteArray("object A: TA\n  Caption = 'open") << "line 2:";
        QTest::newRow("end missing") << QByteArray("object A: TA\n  Width = 1\n  object B: TB\n  end\n") << "line 5:";
        QTest::newRow("text after the last end") << QByteArray("object A: TA\nend\nobject B: TB\nend\n") << "line 3:";
        QTest::newRow("no equals sign") << QByteArray("object A: TA\n  Width 1\nend\n") << "line 2:";
        QTest::newRow("character code without digits") << QByteArray("object A: TA\n  Caption = #\nend\n") << "line 2:";
        QTest::newRow("set not closed") << QByteArray("object A: TA\n  Anchors = [akLeft, akTop\nend\n") << "line 2:";
        QTest::newRow("object without class") << QByteArray("object A\nend\n") << "line 1:";
        QTest::newRow("two properties on a line") << QByteArray("object A: TA\n  Width = 1 Height = 2\nend\n") << "line 2:";
        // Each level on a line of its own: the first one too deep is on the line after the limit.
        const int beyond = MaxLayoutDepth + 1;
        QTest::newRow("nested beyond the limit")
            << QByteArray("object A: TA\n").repeated(beyond) + QByteArray("end\n").repeated(beyond)
            << QStringLiteral("line %1: objects nested more than %2 deep").arg(beyond).arg(MaxLayoutDepth);
    }

    void layoutSyntaxErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, mentions);
        try {
            ParseLayout(source);
            // Reaching this line means the text parsed. QFAIL ends the row there as a failure.
            QFAIL("read without an error");
        } catch (const EReadError &error) {
            QVERIFY2(error.Message().contains(mentions), qPrintable(error.Message()));
        }
    }

    void layoutReadErrors_data()
    {
        QTest::addColumn<CreateAttempt>("attempt");
        QTest::addColumn<QString>("mentions");
        // Each mention is a name that the error must contain: a class, field, handler, property or
        // line from the window's stored layout.
        QTest::newRow("unknown class") << &tryCreate<TfrmUnknownClass> << "TCheckBox";
        QTest::newRow("component without a field") << &tryCreate<TfrmNoField> << "lblStray";
        QTest::newRow("field of another class") << &tryCreate<TfrmWrongField> << "lblTitle";
        QTest::newRow("handler not in the form") << &tryCreate<TfrmNoHandler> << "btnGoClick";
        QTest::newRow("unknown property") << &tryCreate<TfrmUnknownProperty> << "FontColour";
        QTest::newRow("control inside a menu") << &tryCreate<TfrmControlInMenu> << "btnInMenu";
        QTest::newRow("menu item outside a menu") << &tryCreate<TfrmItemOutsideMenu> << "mnuStray";
        QTest::newRow("no stored layout") << &tryCreate<TfrmNoLayout> << "TFRMNOLAYOUT";
        QTest::newRow("layout of another class") << &tryCreate<TfrmOtherRoot> << "TfrmSample";
        QTest::newRow("string not closed") << &tryCreate<TfrmUnclosedString> << "line 3";
        QTest::newRow("end missing") << &tryCreate<TfrmMissingEnd> << "frmMissingEnd";
        QTest::newRow("declared field left unbound") << &tryCreate<TfrmUnboundField> << "Field lblMissing";
    }

    void layoutReadErrors()
    {
        QFETCH(CreateAttempt, attempt);
        QFETCH(QString, mentions);
        // Each row's function creates a different form class through CreateForm and catches only
        // EReadError.
        const ReadOutcome outcome = attempt();
        QVERIFY(outcome.raised);
        QVERIFY2(outcome.message.contains(mentions), qPrintable(outcome.message));
        QVERIFY(outcome.referenceCleared);
        // Nothing of the failed window is left, and the main form is unchanged.
        QCOMPARE(openForms(), 1);
        QCOMPARE(Application->MainForm(), host);
    }

    // Places and sizes that a screen cannot hold are read errors; values at
    // the limits, and nesting as deep as allowed, read and show.
    void layoutLimits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error"); // empty: the window reads and shows

        // Together the rows fix the bounds. -32768 and 32768 are refused for places, -32767 and
        // 32767 are read, sizes must not be negative, and 0 is accepted.
        QTest::newRow("window Left of the largest int") << textLayout("frmText", "Left = 2147483647") << "frmText.Left (line 4)";
        QTest::newRow("label Left of the largest int") << textLayout("lblText", "Left = 2147483647") << "lblText.Left (line 10)";
        QTest::newRow("label Top of the smallest int") << textLayout("lblText", "Top = -2147483648") << "lblText.Top (line 10)";
        QTest::newRow("negative Width") << textLayout("pnlBox", "Width = -1") << "pnlBox.Width (line 7)";
        QTest::newRow("negative window ClientHeight") << textLayout("frmText", "ClientHeight = -20") << "frmText.ClientHeight (line 4)";
        QTest::newRow("Height just beyond") << textLayout("lblText", "Height = 32768") << "lblText.Height (line 10)";
        QTest::newRow("Left just beyond") << textLayout("pnlBox", "Left = -32768") << "pnlBox.Left (line 7)";
        QTest::newRow("panel ClientWidth just beyond") << textLayout("pnlBox", "ClientWidth = 32768") << "pnlBox.ClientWidth (line 7)";
        QTest::newRow("window Width just beyond") << textLayout("frmText", "Width = 32768") << "frmText.Width (line 4)";
        QTest::newRow("menu design position beyond") << textLayout("mnuMain", "left = 40000") << "mnuMain.left (line 14)";
        QTest::newRow("Height just within") << textLayout("lblText", "Height = 32767") << "";
        QTest::newRow("Left just within") << textLayout("pnlBox", "Left = -32767") << "";
        QTest::newRow("window Width just within") << textLayout("frmText", "Width = 32767") << "";
        QTest::newRow("zero Width") << textLayout("pnlBox", "Width = 0") << "";
        // Nesting exactly MaxLayoutDepth deep must read and show. The row in
        // layoutSyntaxErrors_data with one level more must fail.
        QTest::newRow("nested to the limit") << nestedLayout(MaxLayoutDepth) << "";
    }

    void layoutLimits()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        auto form = std::make_unique<TfrmText>();
        try {
            form->ReadLayout(text);
        } catch (const EReadError &raised) {
            // An error on a row that expects none fails here, and the failure message gives the
            // reader's message.
            QVERIFY2(!error.isEmpty(), qPrintable(raised.Message()));
            QVERIFY2(raised.Message().contains(error), qPrintable(raised.Message()));
            return;
        }
        QVERIFY2(error.isEmpty(), "read without an error");
        // A successful read must bind all four fields, even with the extra line in place.
        QVERIFY(form->pnlBox && form->lblText && form->mnuMain && form->mnuItem);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // ---- Forms ----------------------------------------------------------------

    void formFromLayout()
    {
        const auto form = create(frmSample);
        QCOMPARE(form->objectName(), QStringLiteral("frmSample"));
        QCOMPARE(form->Caption(), QString::fromUtf8("Amostra de formul\xc3\xa1rio"));
        QCOMPARE(form->windowTitle(), form->Caption());
        // The window must be at the stored place, (40, 30).
        QCOMPARE(form->pos(), QPoint(40, 30));
        QCOMPARE(form->created, 1);
        QVERIFY(form->referenceSetOnCreate);

        // The window is expected to have close and minimise buttons but no maximise button, which
        // matches the fixed size checked below.
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        // Components sit in their fields, in the places the layout gives them.
        QVERIFY(form->lblFit && form->lblWrapped && form->lblCorner && form->pnlMain);
        QVERIFY(form->btnFirst && form->btnSecond && form->btnLast);
        QCOMPARE(form->btnFirst->objectName(), QStringLiteral("btnFirst"));
        QCOMPARE(form->btnFirst->Caption(), QStringLiteral("First"));
        // Controls placed directly on the window are expected to have ClientArea() as their
        // parent, not the window itself, while the panel's buttons have the panel as their parent.
        QCOMPARE(form->btnFirst->parentWidget(), form->pnlMain);
        QCOMPARE(form->btnLast->parentWidget(), form->ClientArea());
        QCOMPARE(form->pnlMain->geometry(), QRect(130, 8, 180, 60));
        // The caption is compared as UTF-8 bytes. It must hold an apostrophe, a line break and
        // accented letters.
        QCOMPARE(form->lblFit->Caption().toUtf8(), QByteArray("it's\ninstru\xc3\xa7\xc3\xb5" "es"));

        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->ClientArea()->size(), QSize(320, 150));
        // Equal minimum and maximum sizes mean the user cannot resize the window, and the window
        // must have exactly that size.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->size(), form->minimumSize());
    }

    void eventsBoundByName()
    {
        const auto form = create(frmSample);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->btnSecond->click();
        // btnLast has no OnClick handler, so its click must add nothing to the list.
        form->btnLast->click(); // has no handler
        form->btnFirst->click();
        // QLabel has no click(), so a real mouse click reaches the label's handler instead.
        QTest::mouseClick(form->lblFit, Qt::LeftButton);
        QCOMPARE(form->clicks, (QList<QObject *>{form->btnSecond, form->btnFirst, form->lblFit}));
    }

    // The panel's buttons are stored in the reverse of their tab order.
    void tabOrderChainsFocus()
    {
        const auto form = create(frmSample);
        QList<QWidget *> chain;
        QWidget *widget = form->btnFirst;
        // The loop walks the focus chain from btnFirst back around to btnFirst, keeping only the
        // widgets that take Tab focus. The result is the tab order, not the stored order.
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                chain.append(widget);
            widget = widget->nextInFocusChain();
        } while (widget != form->btnFirst);
        QCOMPARE(chain, (QList<QWidget *>{form->btnFirst, form->btnSecond, form->btnLast}));
    }

    void labelSizes()
    {
        const auto form = create(frmSample);

        // AutoSize: the stored 3x2 gives way to the text.
        TLabel *fit = form->lblFit;
        QCOMPARE(fit->pos(), QPoint(8, 8));
        // AutoSize must make the label's size equal its sizeHint. The test checks this both after
        // the read and after a new caption, with the position fixed at (8, 8).
        QCOMPARE(fit->size(), fit->sizeHint());
        QVERIFY(fit->width() > 3 && fit->height() > 2);
        fit->SetCaption(QStringLiteral("A caption much longer than the first one"));
        QCOMPARE(fit->pos(), QPoint(8, 8));
        QCOMPARE(fit->size(), fit->sizeHint());

        // Anchored right and bottom: those edges stay where the layout put them.
        TLabel *corner = form->lblCorner;
        // QRect::right() is left + width - 1, so the stored Left of 250 and Width of 60 give 309.
        // Likewise the stored Top of 120 and Height of 17 give a bottom of 136.
        const int right = 250 + 60 - 1;
        const int bottom = 120 + 17 - 1;
        QCOMPARE(corner->geometry().right(), right);
        QCOMPARE(corner->geometry().bottom(), bottom);
        const int narrow = corner->width();
        corner->SetCaption(QString::fromUtf8("Vers\xc3\xa3o 1.0 with a longer text"));
        // The label must grow to fit the longer text while its right and bottom edges stay fixed,
        // so it grows to the left.
        QVERIFY(corner->width() > narrow);
        QCOMPARE(corner->size(), corner->sizeHint());
        QCOMPARE(corner->geometry().right(), right);
        QCOMPARE(corner->geometry().bottom(), bottom);

        // WordWrap without AutoSize: the stored box, whatever the text.
        TLabel *wrapped = form->lblWrapped;
        QVERIFY(wrapped->wordWrap());
        // With WordWrap and no AutoSize, the geometry stays at the stored 8, 40, 120 × 41, even
        // after the caption doubles.
        QCOMPARE(wrapped->geometry(), QRect(8, 40, 120, 41));
        wrapped->SetCaption(wrapped->Caption() + wrapped->Caption());
        QCOMPARE(wrapped->geometry(), QRect(8, 40, 120, 41));
    }

    // ---- Menus ------------------------------------------------------------------

    void menuTreeFromLayout()
    {
        const auto form = create(frmMenus);
        QCOMPARE(form->Menu(), form->mnuMain);
        TMenuItem *root = form->mnuMain->Items();
        // The tree holds three top-level items, including the hidden one. Items() must keep hidden
        // items; only the bar leaves them out.
        QCOMPARE(root->Count(), 3);
        QCOMPARE(root->Item(0), form->mnuFile);
        QCOMPARE(root->Item(1), form->mnuHidden);
        QCOMPARE(root->Item(2), form->mnuHelp);
        QCOMPARE(form->mnuFile->Parent(), root);
        QCOMPARE(form->mnuFile->Count(), 2);
        QCOMPARE(form->mnuFile->Item(1), form->mnuSave);
        QCOMPARE(form->mnuSave->Caption(), QStringLiteral("Save"));
        QVERIFY(!form->mnuHidden->Visible());
        // The stored design position of the menu must be kept as (10, 5), even though it is not a
        // place on the window.
        QCOMPARE(form->mnuMain->DesignPosition(), QPoint(10, 5));
    }

    void menuBarShowsVisibleItems()
    {
        const auto form = create(frmMenus);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QMenuBar *bar = form->menuBar();
        QVERIFY(bar->isVisible());
        // The first menu stands for the application, under its title.
        QCOMPARE(menuTitles(bar), (QStringList{QLatin1Char('&') + testTitle, QStringLiteral("Help")}));
        QCOMPARE(entries(menuAt(bar, 0)), (QStringList{QStringLiteral("Open"), QStringLiteral("Save")}));
        QCOMPARE(entries(menuAt(bar, 1)), QStringList{QStringLiteral("About")});
        // The window's controls stand below the bar, at their full size.
        QCOMPARE(form->ClientArea()->size(), QSize(200, 100));
    }

    void menuActionsDispatch()
    {
        const auto form = create(frmMenus);
        QMenuBar *bar = form->menuBar();
        // Menu actions are triggered directly, without showing the window, and each must reach
        // ItemClick with its own item as the sender.
        QVERIFY(choose(bar, 0, QStringLiteral("Save")));
        QVERIFY(choose(bar, 0, QStringLiteral("Open")));
        QCOMPARE(form->senders, (QList<QObject *>{form->mnuSave, form->mnuOpen}));

        // An error from a menu's handler ends up in the error box like any other.
        BoxAnswerer answerer({QStringLiteral("OK")});
        QVERIFY(choose(bar, 1, QStringLiteral("About")));
        QCOMPARE(answerer.Shown().size(), 1);
        QCOMPARE(answerer.Shown().first().text, QStringLiteral("The about box is missing.") + errorTail);
        QVERIFY(!Application->Terminated());
    }

    void menuBarFollowsChanges()
    {
        const auto form = create(frmMenus);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QMenuBar *bar = form->menuBar();
        TMenuItem *root = form->mnuMain->Items();

        // The new items are owned by the form, so they are freed with it when the test returns.
        auto *apple = new TMenuItem(form.get());
        apple->SetCaption(QStringLiteral("Apple"));
        auto *aboutThis = new TMenuItem(form.get());
        aboutThis->SetCaption(QStringLiteral("About this"));
        aboutThis->OnClick = TNotifyEvent::Find(form.get(), "ItemClick");
        apple->Add(aboutThis);
        // Inserting at 0 makes apple the first item, so it now stands for the application under
        // the title, and File becomes an ordinary title.
        root->Insert(0, apple);
        auto *last = new TMenuItem(form.get());
        last->SetCaption(QStringLiteral("Window"));
        last->Add(new TMenuItem(form.get()));
        root->Add(last);
        QCOMPARE(root->Item(0), apple);
        // The order is now apple, File, Hidden, Help and Window, so Window has index 4.
        QCOMPARE(root->Item(4), last);
        // Hidden is still invisible, so it is left out of the titles.
        QCOMPARE(menuTitles(bar), (QStringList{QLatin1Char('&') + testTitle, QStringLiteral("File"),
                                               QStringLiteral("Help"), QStringLiteral("Window")}));
        QCOMPARE(entries(menuAt(bar, 0)), QStringList{QStringLiteral("About this")});
        QVERIFY(choose(bar, 0, QStringLiteral("About this")));
        QCOMPARE(form->senders, QList<QObject *>{aboutThis});

        // Placing an item twice, or past the end, is refused.
        QVERIFY_THROWS_EXCEPTION(Exception, root->Add(apple));
        QVERIFY_THROWS_EXCEPTION(Exception, root->Insert(root->Count() + 1, new TMenuItem(form.get())));

        Application->SetTitle(QStringLiteral("R&D Tools"));
        // The ampersand in the title is doubled so that it shows as a literal character, and the
        // leading '&' is kept.
        QCOMPARE(menuTitles(bar).first(), QStringLiteral("&R&&D Tools"));

        form->mnuHidden->SetVisible(true);
        form->mnuHelp->SetCaption(QStringLiteral("Ajuda"));
        QCOMPARE(menuTitles(bar), (QStringList{QStringLiteral("&R&&D Tools"), QStringLiteral("File"), QStringLiteral("Hidden"),
                                               QStringLiteral("Ajuda"), QStringLiteral("Window")}));

        // With no top-level item to show, there is no bar.
        for (int i = 0; i < root->Count(); ++i)
            root->Item(i)->SetVisible(false);
        QVERIFY(!bar->isVisible());
        apple->SetVisible(true);
        QVERIFY(bar->isVisible());
        QCOMPARE(menuTitles(bar), QStringList{QStringLiteral("&R&&D Tools")});
    }

    // ---- Handler references -----------------------------------------------------

    void findHandler_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("slot taking the sender") << QByteArray("Counts") << true;
        QTest::newRow("slot taking an int") << QByteArray("TakesInt") << false;
        QTest::newRow("slot taking nothing") << QByteArray("NoArgs") << false;
        QTest::newRow("signal") << QByteArray("Signalled") << false;
        QTest::newRow("invokable method") << QByteArray("Invokable") << false;
        QTest::newRow("no such name") << QByteArray("Missing") << false;
        QTest::newRow("empty name") << QByteArray() << false;
    }

    void findHandler()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, found);
        Handlers handlers;
        const TNotifyEvent event = TNotifyEvent::Find(&handlers, name);
        QCOMPARE(event.Assigned(), found);
        // A found event must hold the object and the method name. A failed lookup must hold
        // neither.
        QCOMPARE(event.Target(), found ? &handlers : nullptr);
        QCOMPARE(event.MethodName(), found ? name : QByteArray());
        // A null object never yields an assigned event, whatever the name.
        QVERIFY(!TNotifyEvent::Find(nullptr, name).Assigned());
    }

    void handlerCopies()
    {
        Handlers handlers;
        Handlers other;
        const TNotifyEvent found = TNotifyEvent::Find(&handlers, "Counts");
        const TNotifyEvent copy = found;
        TNotifyEvent assigned;
        // A default-built event must compare unequal to a found one.
        QVERIFY(!(assigned == found));
        assigned = found;
        QVERIFY(copy == found);
        QVERIFY(assigned == found);
        QCOMPARE(copy.Target(), &handlers);
        // Equality needs the same object and the same method. The check against Other and the
        // check against a second Handlers object test each part alone.
        QVERIFY(!(copy == TNotifyEvent::Find(&handlers, "Other")));
        QVERIFY(!(copy == TNotifyEvent::Find(&other, "Counts")));

        QObject sender;
        copy.Invoke(&sender);
        // Invoking with a null sender still calls the handler, so the recorded list ends with a
        // null entry.
        assigned.Invoke(nullptr);
        QCOMPARE(handlers.senders, (QList<QObject *>{&sender, nullptr}));
        QVERIFY(other.senders.isEmpty());

        // Invoke leaves errors to its caller.
        QVERIFY_THROWS_EXCEPTION(Exception, TNotifyEvent::Find(&handlers, "Fails").Invoke(&sender));
    }

    void handlerOfAFreedObject()
    {
        auto *gone = new Handlers;
        const TNotifyEvent event = TNotifyEvent::Find(gone, "Counts");
        delete gone;
        // After the object is deleted, the event must report that it is unassigned.
        QVERIFY(!event.Assigned());
        // Both calls are expected to do nothing. Dispatch runs with no answerer, so the test can
        // pass only if no box is shown.
        event.Invoke(nullptr);
        Application->Dispatch(event, nullptr);
    }

    // ---- The icon ---------------------------------------------------------------

    void programIcon()
    {
        QFile file(QStringLiteral(":/icons/MAINICON"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QDataStream in(bytes);
        // ICO headers are little-endian, so the stream must be set to that byte order before any
        // field is read.
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 reserved, type, count, planes, bpp;
        quint8 width, height, colours, entryReserved;
        quint32 imageSize, offset;
        in >> reserved >> type >> count >> width >> height >> colours >> entryReserved >> planes >> bpp >> imageSize >> offset;
        QCOMPARE(reserved, quint16(0));
        QCOMPARE(type, quint16(1));
        QCOMPARE(count, quint16(1));
        QCOMPARE(width, quint8(128));
        QCOMPARE(height, quint8(128));
        QCOMPARE(planes, quint16(1));
        QCOMPARE(bpp, quint16(32));
        QCOMPARE(imageSize, quint32(67624));
        // The one image must run from its offset to the end of the file, leaving no bytes after
        // it.
        QCOMPARE(qsizetype(offset) + imageSize, bytes.size());

        // A 40-byte bitmap header; its height counts the colours and the mask.
        in.device()->seek(offset);
        quint32 headerSize;
        qint32 bitmapWidth, bitmapHeight;
        quint16 bitmapPlanes, bitmapBpp;
        in >> headerSize >> bitmapWidth >> bitmapHeight >> bitmapPlanes >> bitmapBpp;
        QCOMPARE(headerSize, quint32(40));
        QCOMPARE(bitmapWidth, 128);
        QCOMPARE(bitmapHeight, 256);
        QCOMPARE(bitmapPlanes, quint16(1));
        QCOMPARE(bitmapBpp, quint16(32));

        // The icon is also decoded with Qt's ico reader, which must give a 128 × 128 image with
        // alpha.
        QImageReader reader(QStringLiteral(":/icons/MAINICON"), "ico");
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(128, 128));
        QVERIFY(image.hasAlphaChannel());

        // The application's window icon must be set and must offer a 128 × 128 size.
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(128, 128)));
    }
};

int main(int argc, char *argv[])
{
    // The platform is set up before Application is used, and Initialize follows before any test
    // runs.
    TApplication::InitializePlatform(argc, argv);
    Application->Initialize();
    int result;
    {
        TestPlatform tc;
        result = QTest::qExec(&tc, argc, argv);
    }
    return EndProgram(result);
}

#include "tst_platform.moc"
