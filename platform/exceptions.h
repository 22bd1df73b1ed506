// Errors raised by the platform layer and caught at its one dispatch point.
#pragma once

#include <QString>
#include <stdexcept>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &Message() const { return m_message; }
    virtual const char *ClassName() const { return "Exception"; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent error: it ends the handler that raised it and shows nothing.
class EAbort : public Exception
{
public:
    using Exception::Exception;
    const char *ClassName() const override { return "EAbort"; }
};

// A quit request that arrived while a handler waited: like EAbort it ends the
// handler without a box, and then the application quits.
class EQuitRequest : public EAbort
{
public:
    using EAbort::EAbort;
    const char *ClassName() const override { return "EQuitRequest"; }
};

// A stored layout that cannot be read or bound.
class EReadError : public Exception
{
public:
    using Exception::Exception;
    const char *ClassName() const override { return "EReadError"; }
};
