// The controls a window is built from: button, label and panel.
#pragma once

#include "components.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

enum TAnchorKind {
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8,
};

// What all controls share; `self` is the control's own widget.
class TControl : public TComponent
{
public:
    explicit TControl(QWidget *self) : m_self(self) {}

    QObject *Object() override { return m_self; }
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
    TNotifyEvent *Event(const QByteArray &name) override;

    int TabOrder() const { return m_tabOrder; }
    int Anchors() const { return m_anchors; }
    bool ParentColor() const { return m_parentColor; }
    // The widget that holds child controls, or nullptr when it holds none.
    virtual QWidget *ChildHost() { return nullptr; }

    TNotifyEvent OnClick;

protected:
    // Runs OnClick through the application's dispatch point.
    void Click();

private:
    QWidget *m_self;
    int m_tabOrder = -1;
    int m_anchors = akLeft | akTop;
    bool m_parentColor = true;
};

class TButton : public QPushButton, public TControl
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
};

class TLabel : public QLabel, public TControl
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
    void Loaded() override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Fits the label to its text, keeping the edges it is anchored to.
    void AdjustSize();

    bool m_autoSize = true;
    bool m_loaded = false;
};

class TPanel : public QFrame, public TControl
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    bool SetStored(const QByteArray &name, const LayoutValue &value) override;
    QWidget *ChildHost() override { return this; }
};
