// What every component that a stored layout creates offers to the reader.
#pragma once

#include "events.h"
#include "layout.h"

class TComponent
{
public:
    virtual ~TComponent() = default;

    virtual QObject *Object() = 0;
    // Sets one stored property; false when this class has no property of that name.
    virtual bool SetStored(const QByteArray &name, const LayoutValue &value) = 0;
    // The event of that name, or nullptr when this class has none.
    virtual TNotifyEvent *Event(const QByteArray &) { return nullptr; }
    // Runs once the whole layout has been read.
    virtual void Loaded() {}
};
