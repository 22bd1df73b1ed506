// The text form in which a window's layout is stored:
//   object Name: TClass
//     Property = 12 | 'text' | Identifier | [Item, Item]
//     object Child: TClass ... end
//   end
// Strings are UTF-8 between apostrophes ('' stands for one apostrophe); #N adds
// the character with code N, and pieces side by side are joined.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct LayoutValue
{
    enum Kind { Integer, String, Identifier, Set };
    Kind kind = Integer;
    qint64 integer = 0;
    QString text;      // String, Identifier
    QStringList items; // Set

    int ToInt(const QByteArray &property) const;
    QString ToString(const QByteArray &property) const;
    bool ToBool(const QByteArray &property) const;
    QString ToIdentifier(const QByteArray &property) const;
    QStringList ToSet(const QByteArray &property) const;
};

struct LayoutProperty
{
    QByteArray name;
    LayoutValue value;
    int line = 0;
};

struct LayoutObject
{
    QByteArray name;
    QByteArray className;
    QList<LayoutProperty> properties;
    QList<LayoutObject> children;
    int line = 0;
};

// How deep objects may nest, the window itself counting as one. Far beyond
// any real window; it keeps the reader's recursion within the stack.
constexpr int MaxLayoutDepth = 100;

// Raises EReadError, naming the line, when the text is not a layout.
LayoutObject ParseLayout(const QByteArray &text);
