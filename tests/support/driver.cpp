// Linked into test builds of the start-up block: plays the user from inside
// the process, so that a test can read what happens and the exit code.
//
// VQ_DRIVE holds steps separated by ';', each run once the last has happened:
//   click:NAME   press the button NAME of the visible main window
//   answer:TEXT  press the button TEXT of the next message box
//   close        close the main window as its close box does
// It prints "shown NAME|CAPTION" whenever a window is shown and
// "box TITLE|TEXT" for each box it answers, CR and LF written as \r and \n.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

void say(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

QWidget *visibleMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("TForm"))
            return widget;
    }
    return nullptr;
}

class Driver : public QObject
{
public:
    Driver()
    {
        m_steps = QString::fromLocal8Bit(qgetenv("VQ_DRIVE")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &Driver::step);
        m_timer.start(10);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("TForm")) {
            auto *form = static_cast<QWidget *>(watched);
            say(QStringLiteral("shown %1|%2").arg(form->objectName(), escaped(form->windowTitle())));
        }
        return false;
    }

private:
    void step()
    {
        if (m_steps.isEmpty())
            return;
        const QString step = m_steps.first();
        if (step.startsWith(QLatin1String("answer:"))) {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_answered.data())
                return;
            m_answered = box;
            m_steps.removeFirst();
            say(QStringLiteral("box %1|%2").arg(escaped(box->property("messageTitle").toString()),
                                                escaped(box->property("messageText").toString())));
            const QString caption = step.mid(7);
            for (QAbstractButton *button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == caption) {
                    button->click();
                    return;
                }
            }
            say(QStringLiteral("no button %1").arg(caption));
            return;
        }
        QWidget *window = visibleMainWindow();
        if (!window || QApplication::activeModalWidget())
            return;
        m_steps.removeFirst();
        if (step == QLatin1String("close")) {
            window->close();
        } else if (step.startsWith(QLatin1String("click:"))) {
            auto *button = window->findChild<QPushButton *>(step.mid(6));
            if (!button) {
                say(QStringLiteral("no button %1").arg(step.mid(6)));
                return;
            }
            // The click runs a handler that may wait in a box; the timer goes on meanwhile.
            QTimer::singleShot(0, button, &QPushButton::click);
        }
    }

    QStringList m_steps;
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

void startDriver()
{
    (new Driver())->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
