// A window built from its stored layout, found by the class name in capitals.
#pragma once

#include "components.h"

#include <QMainWindow>

class QMenu;
class TMainMenu;
class TMenuItem;

class TForm : public QMainWindow, public TComponent
{
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // Reads the layout, binds components to fields and events to handlers,
    // then runs OnCreate. Errors of OnCreate go to the standard error box.
    void Construct();

    QObject *Object() override { return this; }
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
    TNotifyEvent *Event(const QByteArray &name) override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    TMainMenu *Menu() const { return m_menu; }
    void SetMenu(TMainMenu *menu);
    // The area the controls stand in, below the menu bar.
    QWidget *ClientArea() const { return m_client; }
    const QString &LCLVersion() const { return m_lclVersion; }

    // Shows the window where its Position puts it.
    void Show();

    TNotifyEvent OnCreate;

    // The version of this layer, which replaces a layout's own once it is read.
    static QString PlatformVersion();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Builds the window from the text of a layout, as Construct does from the
    // stored one, without running OnCreate. Raises EReadError.
    void ReadLayout(const QByteArray &text);

private:
    QByteArray StoredLayout() const;
    void ReadComponent(const LayoutObject &stored, TComponent *container, QList<TComponent *> &created);
    void ReadProperties(TComponent *component, const LayoutObject &stored);
    void BindField(const LayoutObject &stored, QObject *component);
    void CheckFieldsBound();
    void RebuildMenuBar();
    void AddMenuItems(QMenu *menu, TMenuItem *item);

    QWidget *m_client;
    TMainMenu *m_menu = nullptr;
    bool m_centreOnDesktop = false;
    QString m_pendingMenu;
    QString m_lclVersion;
};
