// Event handlers: a method of an object, found by name, called with the sender.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

using TObject = QObject;

// One handler reference: the method together with the object it is called on.
// Copying it copies both.
class TNotifyEvent
{
public:
    TNotifyEvent() = default;

    // The slot `name(TObject*)` of `target`, or an unassigned event when there is none.
    static TNotifyEvent Find(QObject *target, const QByteArray &name);

    bool Assigned() const { return !m_target.isNull() && m_index >= 0; }
    QObject *Target() const { return m_target; }
    QByteArray MethodName() const;

    // Calls the handler directly; errors pass to the caller.
    void Invoke(TObject *sender) const;

    friend bool operator==(const TNotifyEvent &a, const TNotifyEvent &b)
    {
        return a.m_target == b.m_target && a.m_index == b.m_index;
    }

private:
    QPointer<QObject> m_target;
    int m_index = -1;
};
