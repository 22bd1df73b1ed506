// Menus: the main menu of a window and the items in it.
#pragma once

#include "components.h"

#include <QList>
#include <QObject>
#include <QPoint>

class TMainMenu;

class TMenuItem : public QObject, public TComponent
{
    Q_OBJECT
public:
    // The owner frees the item; placing it in a menu does not change that.
    explicit TMenuItem(QObject *owner);
    ~TMenuItem() override;

    QObject *Object() override { return this; }
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
    TNotifyEvent *Event(const QByteArray &name) override;

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    int Count() const { return int(m_items.size()); }
    TMenuItem *Item(int index) const { return m_items.at(index); }
    TMenuItem *Parent() const { return m_parent; }
    void Insert(int index, TMenuItem *item);
    void Add(TMenuItem *item) { Insert(Count(), item); }
    void Remove(TMenuItem *item);

    // Chooses the item: its OnClick runs through the application's dispatch point.
    void Click();

    TNotifyEvent OnClick;

private:
    friend class TMainMenu;
    void Changed();

    QString m_caption;
    bool m_visible = true;
    QList<TMenuItem *> m_items;
    TMenuItem *m_parent = nullptr;
    TMainMenu *m_menu = nullptr; // set on a main menu's root item only
};

class TMainMenu : public QObject, public TComponent
{
    Q_OBJECT
public:
    explicit TMainMenu(QObject *owner);

    QObject *Object() override { return this; }
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;

    // The top-level items are the sub-items of this one.
    TMenuItem *Items() const { return m_items; }
    // Where the component sat when the layout was designed.
    QPoint DesignPosition() const { return m_designPosition; }

signals:
    void Changed();

private:
    TMenuItem *m_items;
    QPoint m_designPosition;
};
