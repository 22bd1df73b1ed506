/*
 * Keeps menu items in a tree through each item's parent pointer and child list. Each change to a
 * caption, visibility or the children climbs to the root, and when that root belongs to a
 * TMainMenu, that menu's Changed signal fires. Items never delete each other; freeing stays with
 * their QObject owner.
 */
#include "menus.h"

#include "application.h"
#include "exceptions.h"


TMenuItem::TMenuItem(QObject *owner) : QObject(owner) {}

TMenuItem::~TMenuItem()
{
    // Leaving the parent signals the change to the old tree; the children are only orphaned, not
    // freed.
    if (m_parent)
        m_parent->Remove(this);
    for (TMenuItem *item : std::as_const(m_items))
        item->m_parent = nullptr;
}

bool TMenuItem::SetStored(const QByteArray &name, const LayoutValue &value)
{
    // An unknown name returns false for the caller to handle; a value of the wrong kind raises
    // EReadError.
    if (name == "Caption")
        SetCaption(value.ToString(name));
    else if (name == "Visible")
        SetVisible(value.ToBool(name));
    else
        return false;
    return true;
}

TNotifyEvent *TMenuItem::Event(const QByteArray &name)
{
    return name == "OnClick" ? &OnClick : nullptr;
}

void TMenuItem::SetCaption(const QString &caption)
{
    m_caption = caption;
    Changed();
}

void TMenuItem::SetVisible(bool visible)
{
    m_visible = visible;
    Changed();
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    // Rejects a null item, the item itself, one already placed elsewhere, and an index outside
    // 0..Count, where Count appends.
    if (!item || item == this || item->m_parent || index < 0 || index > Count())
        throw Exception(QStringLiteral("Menu item cannot be inserted"));
    m_items.insert(index, item);
    item->m_parent = this;
    Changed();
}

void TMenuItem::Remove(TMenuItem *item)
{
    // An item that is not a child changes nothing and emits nothing.
    if (m_items.removeOne(item)) {
        item->m_parent = nullptr;
        Changed();
    }
}

void TMenuItem::Click()
{
    // Without an application object the click is dropped.
    if (Application)
        Application->Dispatch(OnClick, this);
}

void TMenuItem::Changed()
{
    TMenuItem *root = this;
    while (root->m_parent)
        root = root->m_parent;
    if (root->m_menu)
        emit root->m_menu->Changed();
}

TMainMenu::TMainMenu(QObject *owner) : QObject(owner), m_items(new TMenuItem(this))
{
    // Marks the hidden root so that Changed from any item below it finds this menu.
    m_items->m_menu = this;
}

bool TMainMenu::SetStored(const QByteArray &name, const LayoutValue &value)
{
    if (name == "left")
        m_designPosition.setX(value.ToInt(name));
    else if (name == "top")
        m_designPosition.setY(value.ToInt(name));
    else
        return false;
    return true;
}
