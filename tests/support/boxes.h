// Answers the real message boxes that the code under test shows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QTest>
#include <QStringList>
#include <QTimer>

#include <functional>

struct ShownBox
{
    QString title; // the bold main line, as handed to the box
    QString text;  // as handed to the box, line breaks untouched
    int flags = -1;
    QString shownText; // what the box displays beneath the title
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool unexpected = false; // shown when no answer was queued; closed with Escape
    int shownLines = 0;      // lines the text takes on screen, wrapped ones included
    int width = 0;           // of the whole box
    int screenWidth = 0;     // available on the box's screen
};

// Watches for application-modal message boxes and answers each with the next
// queued button caption ("OK", "Cancel", "Yes", "No"), or with Escape for "Esc".
// A box shown when the queue is empty is recorded as unexpected and closed with Escape.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QStringList answers = {}) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start();
    }

    void Queue(const QString &answer) { m_answers.append(answer); }
    const QList<ShownBox> &Shown() const { return m_shown; }
    int Pending() const { return int(m_answers.size()); }
    // Runs before a box is answered, while it is open.
    std::function<void(const ShownBox &)> OnShown;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last.data() || !box->isVisible())
            return;
        m_last = box;
        ShownBox shown;
        shown.title = box->property("messageTitle").toString();
        shown.text = box->property("messageText").toString();
        shown.flags = box->property("messageFlags").toInt();
        shown.shownText = box->informativeText();
        shown.icon = box->icon();
        if (auto *body = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
            const QMargins margins = body->contentsMargins();
            const int textHeight = body->heightForWidth(body->width()) - margins.top() - margins.bottom();
            shown.shownLines = qRound(textHeight / double(body->fontMetrics().lineSpacing()));
        }
        shown.width = box->width();
        shown.screenWidth = box->screen()->availableGeometry().width();
        for (QAbstractButton *button : box->buttons())
            shown.buttons.append(button->text().remove(QLatin1Char('&')));
        if (box->defaultButton())
            shown.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        shown.unexpected = m_answers.isEmpty();
        m_shown.append(shown);
        if (OnShown)
            OnShown(shown);
        const QString answer = shown.unexpected ? QStringLiteral("Esc") : m_answers.takeFirst();
        if (answer == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == answer) {
                button->click();
                return;
            }
        }
        qWarning("No button %s on the box", qPrintable(answer));
    }

    QTimer m_timer;
    QStringList m_answers;
    QList<ShownBox> m_shown;
    QPointer<QMessageBox> m_last;
};
