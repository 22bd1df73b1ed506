/*
 * Connects the button, label and panel widgets to the layout reader and to the application's
 * dispatch point. Each control's SetStored handles its own names first and passes the rest to
 * TControl::SetStored, whose false tells the reader the name is unknown. A button's clicked signal
 * and a left release inside a label both go through TControl::Click to Application->Dispatch, so
 * an error raised by a handler ends at HandleException. Labels size themselves only from Loaded
 * on, once every stored property is known.
 */
#include "controls.h"

#include "application.h"
#include "exceptions.h"

#include <QMouseEvent>

// Left and Top move one coordinate and keep the other, Width and Height likewise, so their order
// in the layout does not matter.
bool TControl::SetStored(const QByteArray &name, const LayoutValue &value)
{
    if (name == "Left") {
        m_self->move(value.ToInt(name), m_self->y());
    } else if (name == "Top") {
        m_self->move(m_self->x(), value.ToInt(name));
    } else if (name == "Width") {
        m_self->resize(value.ToInt(name), m_self->height());
    } else if (name == "Height") {
        m_self->resize(m_self->width(), value.ToInt(name));
    } else if (name == "TabOrder") {
        m_tabOrder = value.ToInt(name);
    } else if (name == "Visible") {
        m_self->setVisible(value.ToBool(name));
    } else if (name == "Enabled") {
        m_self->setEnabled(value.ToBool(name));
    } else if (name == "ParentColor") {
        m_parentColor = value.ToBool(name);
    } else if (name == "Anchors") {
        // The stored set replaces the default akLeft|akTop entirely: [akRight] gives 0x4 alone and
        // an empty set gives 0. An unknown name throws before m_anchors is written, leaving it as
        // it was.
        int anchors = 0;
        for (const QString &kind : value.ToSet(name)) {
            if (kind == QLatin1String("akLeft"))
                anchors |= akLeft;
            else if (kind == QLatin1String("akTop"))
                anchors |= akTop;
            else if (kind == QLatin1String("akRight"))
                anchors |= akRight;
            else if (kind == QLatin1String("akBottom"))
                anchors |= akBottom;
            else
                throw EReadError(QStringLiteral("Unknown anchor %1").arg(kind));
        }
        m_anchors = anchors;
    } else {
        return false;
    }
    return true;
}

TNotifyEvent *TControl::Event(const QByteArray &name)
{
    return name == "OnClick" ? &OnClick : nullptr;
}

void TControl::Click()
{
    // Without an application object a click does nothing; Dispatch also skips it when OnClick is
    // unassigned or the application has terminated.
    if (Application)
        Application->Dispatch(OnClick, m_self);
}

TButton::TButton(QWidget *parent) : QPushButton(parent), TControl(this)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

bool TButton::SetStored(const QByteArray &name, const LayoutValue &value)
{
    if (name == "Caption") {
        SetCaption(value.ToString(name));
        return true;
    }
    return TControl::SetStored(name, value);
}

TLabel::TLabel(QWidget *parent) : QLabel(parent), TControl(this)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    // Before Loaded the caption is only stored, so the fit waits for properties such as Anchors
    // that may come after Caption in the layout.
    if (m_loaded)
        AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (m_loaded)
        AdjustSize();
}

bool TLabel::SetStored(const QByteArray &name, const LayoutValue &value)
{
    if (name == "Caption")
        SetCaption(value.ToString(name));
    else if (name == "AutoSize")
        SetAutoSize(value.ToBool(name));
    else if (name == "WordWrap")
        setWordWrap(value.ToBool(name));
    else
        return TControl::SetStored(name, value);
    return true;
}

void TLabel::Loaded()
{
    m_loaded = true;
    AdjustSize();
}

void TLabel::AdjustSize()
{
    // Example: a label at left 100 with width 80 has right edge 179; with anchors [akRight] and a
    // text needing 50, the new rect starts at 100 with width 50, then moveRight(179) puts its left
    // at 130. With akLeft also set, the left edge stays at 100.
    if (!m_autoSize)
        return;
    const QRect old = geometry();
    const QSize fit = sizeHint();
    QRect now(old.topLeft(), fit);
    if ((Anchors() & akRight) && !(Anchors() & akLeft))
        now.moveRight(old.right());
    if ((Anchors() & akBottom) && !(Anchors() & akTop))
        now.moveBottom(old.bottom());
    setGeometry(now);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The click counts only when the left button is released inside the label, so pressing and
    // dragging off it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

TPanel::TPanel(QWidget *parent) : QFrame(parent), TControl(this)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

bool TPanel::SetStored(const QByteArray &name, const LayoutValue &value)
{
    // A panel's client area is the panel itself; its bevel is drawn inside.
    if (name == "ClientWidth")
        return TControl::SetStored("Width", value);
    if (name == "ClientHeight")
        return TControl::SetStored("Height", value);
    return TControl::SetStored(name, value);
}
