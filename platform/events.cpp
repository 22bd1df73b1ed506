#include "events.h"

TNotifyEvent TNotifyEvent::Find(QObject *target, const QByteArray &name)
{
    TNotifyEvent event;
    if (!target || name.isEmpty())
        return event;
    const QMetaObject *meta = target->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(name + "(TObject*)"));
    if (index < 0)
        return event;
    const QMetaMethod method = meta->method(index);
    if (method.methodType() != QMetaMethod::Slot || method.returnMetaType() != QMetaType::fromType<void>())
        return event;
    event.m_target = target;
    event.m_index = index;
    return event;
}

QByteArray TNotifyEvent::MethodName() const
{
    return Assigned() ? m_target->metaObject()->method(m_index).name() : QByteArray();
}

void TNotifyEvent::Invoke(TObject *sender) const
{
    if (!Assigned())
        return;
    // Straight into the moc-generated dispatcher of our own class, so that an
    // error raised by the handler never unwinds through Qt's frames.
    void *args[] = {nullptr, &sender};
    m_target->qt_metacall(QMetaObject::InvokeMetaMethod, m_index, args);
}
