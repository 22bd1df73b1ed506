/*
 * Builds a window from its stored layout and keeps its menu bar in step with its menu. Construct
 * reads the resource named after the class, then runs OnCreate through the application. ReadLayout
 * checks the root class and applies the window's own properties, then ReadComponent creates each
 * child depth-first, binds it to the form property of the same name and reads its properties,
 * resolving On names to slots of the form. Afterwards it checks that every object field is set,
 * binds the named menu, calls Loaded in creation order and chains tab focus. RebuildMenuBar
 * redraws the bar when the menu or the application title changes.
 */
#include "forms.h"

#include "application.h"
#include "controls.h"
#include "exceptions.h"
#include "menus.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

QString utf8(const QByteArray &text)
{
    return QString::fromUtf8(text);
}

// A place or size must fit in the 16-bit coordinates of a screen; near the
// ends of an int, Qt's own geometry overflows.
constexpr qint64 MaxCoordinate = 32767;

// Inclusive bounds that ReadProperties checks integer values against.
struct Range
{
    qint64 least;
    qint64 most;
};

// What a stored property that places or sizes a window, a control or a menu's
// design position may hold, whichever component reads it; none for the rest.
std::optional<Range> geometricRange(const QByteArray &name)
{
    // Names match by exact case. A Left of -40000 or a Width of 40000 is refused, and so is any
    // negative size.
    static const QByteArrayList places{"Left", "Top", "left", "top"};
    static const QByteArrayList sizes{"Width", "Height", "ClientWidth", "ClientHeight"};
    if (places.contains(name))
        return Range{-MaxCoordinate, MaxCoordinate};
    if (sizes.contains(name))
        return Range{0, MaxCoordinate};
    return std::nullopt;
}

// The controls that `host` holds, in their tab order.
QList<QWidget *> tabChain(QWidget *host)
{
    // Controls with TabOrder below 0, the default when the layout sets none, are left out together
    // with everything they hold.
    QList<TControl *> controls;
    for (QObject *child : host->children()) {
        auto *control = dynamic_cast<TControl *>(child);
        if (control && control->TabOrder() >= 0)
            controls.append(control);
    }
    // stable_sort keeps child order for equal TabOrder values.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TControl *a, const TControl *b) { return a->TabOrder() < b->TabOrder(); });
    QList<QWidget *> chain;
    for (TControl *control : controls) {
        auto *widget = static_cast<QWidget *>(control->Object());
        // A widget joins the chain only if its focus policy includes tab focus, but the controls
        // it holds follow it at once, so a button with TabOrder 0 and a panel with TabOrder 1
        // holding two buttons gives button, then the panel's buttons in their own order.
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.append(widget);
        if (QWidget *inner = control->ChildHost())
            chain += tabChain(inner);
    }
    return chain;
}

} // namespace

TForm::TForm() : m_client(new QWidget(this))
{
    setCentralWidget(m_client);
    // With SetFixedSize the window takes the size its layout asks for, which SetStored pins
    // through the client's fixed width and height.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

TForm::~TForm()
{
    // The menu's items go before the window is gone; it must not be rebuilt then.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    // The application's destructor deletes its forms while Application still points to it, so this
    // drops the TitleChanged link from SetMenu in that case too.
    if (Application)
        disconnect(Application, nullptr, this, nullptr);
}

QString TForm::PlatformVersion()
{
    return QStringLiteral("0.9.29");
}

void TForm::Construct()
{
    // OnCreate runs only after the whole layout is read and bound, so its handler may use every
    // field. Through Dispatch an error from OnCreate becomes an error box, while an error from
    // ReadLayout reaches Adopt, which deletes the form.
    ReadLayout(StoredLayout());
    if (Application)
        Application->Dispatch(OnCreate, this);
    else
        OnCreate.Invoke(this);
}

bool TForm::SetStored(const QByteArray &name, const LayoutValue &value)
{
    if (name == "Left") {
        move(value.ToInt(name), y());
    } else if (name == "Top") {
        move(x(), value.ToInt(name));
    } else if (name == "Width" || name == "ClientWidth") {
        // Both names fix the client area, not the outer window, so the menu bar and frame come on
        // top of these sizes.
        m_client->setFixedWidth(value.ToInt(name));
    } else if (name == "Height" || name == "ClientHeight") {
        m_client->setFixedHeight(value.ToInt(name));
    } else if (name == "Caption") {
        SetCaption(value.ToString(name));
    } else if (name == "BorderStyle") {
        // Every window of this layer has a single, fixed-size border.
        if (value.ToIdentifier(name) != QLatin1String("bsSingle"))
            throw EReadError(QStringLiteral("Unsupported border style %1").arg(value.text));
    } else if (name == "BorderIcons") {
        // Flags start again from a bare title bar: biSystemMenu alone gives a close box with no
        // minimize or maximize, and an empty set gives no buttons, unlike the constructor's
        // default of all three.
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        for (const QString &icon : value.ToSet(name)) {
            if (icon == QLatin1String("biSystemMenu"))
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            else if (icon == QLatin1String("biMinimize"))
                flags |= Qt::WindowMinimizeButtonHint;
            else if (icon == QLatin1String("biMaximize"))
                flags |= Qt::WindowMaximizeButtonHint;
            else
                throw EReadError(QStringLiteral("Unknown border icon %1").arg(icon));
        }
        setWindowFlags(flags);
    } else if (name == "Position") {
        const QString position = value.ToIdentifier(name);
        if (position != QLatin1String("poDesktopCenter") && position != QLatin1String("poDesigned"))
            throw EReadError(QStringLiteral("Unsupported position %1").arg(position));
        // poDesigned keeps the stored Left and Top; poDesktopCenter makes Show centre the window.
        m_centreOnDesktop = position == QLatin1String("poDesktopCenter");
    } else if (name == "Menu") {
        // Refers to a component further down the layout; bound once all exist.
        m_pendingMenu = value.ToIdentifier(name);
    } else if (name == "LCLVersion") {
        m_lclVersion = value.ToString(name);
    } else {
        return false;
    }
    return true;
}

TNotifyEvent *TForm::Event(const QByteArray &name)
{
    return name == "OnCreate" ? &OnCreate : nullptr;
}

QByteArray TForm::StoredLayout() const
{
    // Upper-cased class name of the actual form, so TfrmVekQuilo reads :/forms/TFRMVEKQUILO.
    const QString resource = utf8(QByteArray(metaObject()->className()).toUpper());
    QFile file(QStringLiteral(":/forms/") + resource);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Resource %1 not found").arg(resource));
    return file.readAll();
}

void TForm::ReadLayout(const QByteArray &text)
{
    const QByteArray className = metaObject()->className();
    const LayoutObject root = ParseLayout(text);
    // The match is exact and case-sensitive against the most derived class name.
    if (root.className != className)
        throw EReadError(QStringLiteral("Layout %1 is for class %2").arg(utf8(className.toUpper()), utf8(root.className)));

    setObjectName(utf8(root.name));
    // The root's properties go through this form's own SetStored and Event, so OnCreate and Menu
    // are only valid here.
    ReadProperties(this, root);
    QList<TComponent *> created;
    for (const LayoutObject &child : root.children)
        ReadComponent(child, this, created);
    CheckFieldsBound();

    if (!m_pendingMenu.isEmpty()) {
        // ReadComponent accepts a main menu only with the form as container and parents it to the
        // form, so a direct-child search by object name finds it.
        auto *menu = findChild<TMainMenu *>(m_pendingMenu, Qt::FindDirectChildrenOnly);
        if (!menu)
            throw EReadError(QStringLiteral("Main menu %1 not found").arg(m_pendingMenu));
        SetMenu(menu);
    }
    // Loaded comes after every property of every component is set, so labels fit their final
    // captions and anchors.
    for (TComponent *component : std::as_const(created))
        component->Loaded();
    const QList<QWidget *> chain = tabChain(m_client);
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    // The LCLVersion stored in the layout is overwritten with PlatformVersion once reading is
    // done.
    m_lclVersion = PlatformVersion();
}

void TForm::ReadComponent(const LayoutObject &stored, TComponent *container, QList<TComponent *> &created)
{
    const QByteArray &cls = stored.className;
    const QString where = QStringLiteral("%1 (line %2)").arg(utf8(stored.name)).arg(stored.line);
    TComponent *component = nullptr;

    if (cls == "TButton" || cls == "TLabel" || cls == "TPanel") {
        // Only the form's client area and a control whose ChildHost is not null can hold controls;
        // among these controls that means panels, so a button placed inside a button or a label
        // fails.
        QWidget *host = nullptr;
        if (container == this)
            host = m_client;
        else if (auto *control = dynamic_cast<TControl *>(container))
            host = control->ChildHost();
        if (!host)
            throw EReadError(QStringLiteral("Control %1 has no place to stand").arg(where));
        if (cls == "TButton")
            component = new TButton(host);
        else if (cls == "TLabel")
            component = new TLabel(host);
        else
            component = new TPanel(host);
    } else if (cls == "TMainMenu") {
        if (container != this)
            throw EReadError(QStringLiteral("Main menu %1 must belong to the window").arg(where));
        component = new TMainMenu(this);
    } else if (cls == "TMenuItem") {
        TMenuItem *parent = nullptr;
        if (auto *menu = dynamic_cast<TMainMenu *>(container))
            parent = menu->Items();
        else
            parent = dynamic_cast<TMenuItem *>(container);
        if (!parent)
            throw EReadError(QStringLiteral("Menu item %1 must stand in a menu").arg(where));
        // Items are parented to the form; their place in the menu comes only from Add on the
        // parent item.
        auto *item = new TMenuItem(this);
        parent->Add(item);
        component = item;
    } else {
        throw EReadError(QStringLiteral("Class %1 not found, for %2").arg(utf8(cls), where));
    }

    created.append(component);
    component->Object()->setObjectName(utf8(stored.name));
    // Binding comes before properties, so every component in the layout needs a form property of
    // its own name and exact class, even when no code uses it.
    BindField(stored, component->Object());
    ReadProperties(component, stored);
    for (const LayoutObject &child : stored.children)
        ReadComponent(child, component, created);
}

void TForm::ReadProperties(TComponent *component, const LayoutObject &stored)
{
    for (const LayoutProperty &property : stored.properties) {
        const QString where = QStringLiteral("%1.%2 (line %3)")
                                  .arg(utf8(stored.name), utf8(property.name))
                                  .arg(property.line);
        const std::optional<Range> range = geometricRange(property.name);
        const qint64 value = property.value.integer;
        // Only Integer values are range-checked, and for any component. Example: Width = 40000
        // throws "Value 40000 out of range 0..32767" before SetStored is reached.
        if (range && property.value.kind == LayoutValue::Integer && (value < range->least || value > range->most))
            throw EReadError(QStringLiteral("Value %1 out of range %2..%3 for %4")
                                 .arg(value)
                                 .arg(range->least)
                                 .arg(range->most)
                                 .arg(where));
        // Any property beginning with On is taken as an event; its value names a void slot of this
        // form taking TObject*, so OnClick = Button1Clic binds slot Button1Clic on the form, not
        // on the component.
        if (property.name.startsWith("On")) {
            TNotifyEvent *event = component->Event(property.name);
            if (!event)
                throw EReadError(QStringLiteral("Unknown event %1").arg(where));
            const QString handler = property.value.ToIdentifier(property.name);
            const TNotifyEvent bound = TNotifyEvent::Find(this, handler.toUtf8());
            if (!bound.Assigned())
                throw EReadError(QStringLiteral("Handler %1 not found in %2, for %3")
                                     .arg(handler, utf8(metaObject()->className()), where));
            *event = bound;
        } else if (!component->SetStored(property.name, property.value)) {
            throw EReadError(QStringLiteral("Unknown property %1").arg(where));
        }
    }
}

void TForm::BindField(const LayoutObject &stored, QObject *component)
{
    const QMetaObject *meta = metaObject();
    const int index = meta->indexOfProperty(stored.name.constData());
    if (index < 0)
        throw EReadError(QStringLiteral("Field %1 not found in %2").arg(utf8(stored.name), utf8(meta->className())));
    const QMetaProperty field = meta->property(index);
    // The metaobjects must be identical, so a TButton field refuses a TLabel and also any subclass
    // of TButton.
    if (field.metaType().metaObject() != component->metaObject()
        || !field.write(this, QVariant::fromValue(component)))
        throw EReadError(QStringLiteral("Field %1 of %2 is not of class %3")
                             .arg(utf8(stored.name), utf8(meta->className()), utf8(stored.className)));
}

void TForm::CheckFieldsBound()
{
    // The window's code takes every component field as set once it is read.
    const QMetaObject *meta = metaObject();
    // Starts past TForm's own properties, so only fields the subclass declares with Q_PROPERTY are
    // checked; AppMenu and AppAboutCmd, which FormCreate fills, are not properties and are
    // skipped.
    for (int i = TForm::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        if (!(field.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (!field.read(this).value<QObject *>())
            throw EReadError(QStringLiteral("Field %1 of %2 is not in the layout")
                                 .arg(QLatin1String(field.name()), utf8(meta->className())));
    }
}

void TForm::SetMenu(TMainMenu *menu)
{
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &TMainMenu::Changed, this, &TForm::RebuildMenuBar);
    // UniqueConnection keeps a second SetMenu from adding another TitleChanged link, while the
    // menu's own link is dropped above before being made again.
    if (Application)
        connect(Application, &TApplication::TitleChanged, this, &TForm::RebuildMenuBar, Qt::UniqueConnection);
    RebuildMenuBar();
}

void TForm::RebuildMenuBar()
{
    QMenuBar *bar = menuBar();
    const QList<QMenu *> old = bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    bar->clear();
    // A menu may be rebuilt from inside one of its own actions.
    for (QMenu *menu : old)
        menu->deleteLater();

    bool shown = false;
    TMenuItem *root = m_menu ? m_menu->Items() : nullptr;
    for (int i = 0; root && i < root->Count(); ++i) {
        TMenuItem *top = root->Item(i);
        // The title override tests index 0, not the first shown item, so when item 0 is hidden no
        // menu carries the application title.
        if (!top->Visible())
            continue;
        QString title = top->Caption();
        // This desktop has no menu of the application's own: the first menu
        // stands for it, under the application's name.
        if (i == 0 && Application && !Application->Title().isEmpty())
            title = QLatin1Char('&') + QString(Application->Title()).replace(QLatin1Char('&'), QLatin1String("&&"));
        QMenu *menu = bar->addMenu(title);
        AddMenuItems(menu, top);
        shown = true;
    }
    // The bar is hidden when no menu is bound or no top item is visible.
    bar->setVisible(shown);
}

void TForm::AddMenuItems(QMenu *menu, TMenuItem *item)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem *sub = item->Item(i);
        if (!sub->Visible())
            continue;
        // An item with children becomes a submenu, and only childless items get an action wired to
        // Click.
        if (sub->Count() > 0) {
            AddMenuItems(menu->addMenu(sub->Caption()), sub);
        } else {
            QAction *action = menu->addAction(sub->Caption());
            // The connection's context is sub, so the action stops calling it once that item is
            // destroyed.
            connect(action, &QAction::triggered, sub, [sub] { sub->Click(); });
        }
    }
}

void TForm::Show()
{
    if (m_centreOnDesktop) {
        // adjustSize first, so the centring uses the final size. Example: a desktop of 1920 by
        // 1080 at the origin and a window of 400 by 300 give a move to 760, 390.
        adjustSize();
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect desktop = screen->virtualGeometry();
            move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
        }
    }
    show();
    raise();
    activateWindow();
}

void TForm::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Quitting on the last closed window is switched off, so this is what ends the event loop, and
    // only for the main form.
    if (event->isAccepted() && Application && Application->MainForm() == this)
        Application->Terminate();
}
