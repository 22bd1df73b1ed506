/*
 * Turns a layout's text into a tree of LayoutObject values and converts stored values to the types
 * properties need. ParseLayout runs one Parser over the text: parseObject reads a header, then
 * loops over property lines, nested objects and the closing end, and hands each value to
 * parseValue, which picks a kind by its first character. Any mismatch throws EReadError with the
 * line the reader had reached; the LayoutValue converters throw the same error naming the property
 * when a value has the wrong kind.
 */
#include "layout.h"

#include "exceptions.h"

namespace {

[[noreturn]] void wrongType(const QByteArray &property, const char *expected)
{
    throw EReadError(QStringLiteral("Property %1 needs %2").arg(QString::fromUtf8(property), QLatin1String(expected)));
}

bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentChar(char c)
{
    // Later characters may also be digits and dots, so a dotted name such as A.B reads as one
    // name.
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '.';
}

class Parser
{
public:
    // The parser keeps a reference to the text, so the text must outlive it; ParseLayout keeps it
    // alive for the one call.
    explicit Parser(const QByteArray &text) : m_text(text) {}

    LayoutObject ParseRoot()
    {
        skipSpace();
        // The window itself is depth 1, matching how MaxLayoutDepth counts.
        LayoutObject root = parseObject(1);
        skipSpace();
        // Blank lines after the last end are allowed; any other text is rejected.
        if (!atEnd())
            fail("text after the last end");
        return root;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw EReadError(QStringLiteral("Layout line %1: %2").arg(m_line).arg(what));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end peek gives '\0', which no test accepts, so running out of text makes the caller's
    // check fail instead of reading past the end.
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    // Only this skip crosses newlines and counts them, so every other step must leave a newline in
    // place for it.
    void skipSpace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else {
                break;
            }
        }
    }

    // Spaces within one line only.
    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }

    QByteArray identifier()
    {
        // Digits cannot start a name, which lets parseValue tell numbers from names by the first
        // character.
        if (!isIdentStart(peek()))
            fail(QStringLiteral("a name is expected"));
        const qsizetype start = m_pos;
        while (!atEnd() && isIdentChar(peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void expect(char c)
    {
        skipBlanks();
        if (peek() != c)
            fail(QStringLiteral("'%1' is expected").arg(QLatin1Char(c)));
        ++m_pos;
        skipBlanks();
    }

    void endOfLine()
    {
        skipBlanks();
        // The newline itself is left for the next skipSpace, so the line count stays right.
        if (!atEnd() && peek() != '\n' && peek() != '\r')
            fail(QStringLiteral("end of line is expected"));
    }

    LayoutObject parseObject(int depth)
    {
        LayoutObject object;
        // The caller has already skipped to the keyword, so this is the line of the object's
        // header.
        object.line = m_line;
        if (identifier() != "object")
            fail(QStringLiteral("'object' is expected"));
        // With the root at 1, the 101st nested level fails here, which bounds the recursion.
        if (depth > MaxLayoutDepth)
            fail(QStringLiteral("objects nested more than %1 deep").arg(MaxLayoutDepth));
        skipBlanks();
        object.name = identifier();
        expect(':');
        object.className = identifier();
        endOfLine();
        for (;;) {
            skipSpace();
            if (atEnd())
                fail(QStringLiteral("'end' is missing for %1").arg(QString::fromUtf8(object.name)));
            // A nested object is rewound to its keyword so the recursive call reads and checks it
            // itself and records its own line.
            const qsizetype mark = m_pos;
            const QByteArray word = identifier();
            if (word == "end") {
                endOfLine();
                return object;
            }
            if (word == "object") {
                m_pos = mark;
                object.children.append(parseObject(depth + 1));
                continue;
            }
            LayoutProperty property;
            property.name = word;
            property.line = m_line;
            expect('=');
            property.value = parseValue();
            endOfLine();
            object.properties.append(property);
        }
    }

    LayoutValue parseValue()
    {
        LayoutValue value;
        const char c = peek();
        // An apostrophe or # starts a string, a minus or digit an integer, a bracket a set, and
        // anything else must be a name.
        if (c == '\'' || c == '#') {
            value.kind = LayoutValue::String;
            value.text = parseString();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = LayoutValue::Integer;
            const qsizetype start = m_pos;
            if (c == '-')
                ++m_pos;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++m_pos;
            bool ok = false;
            // A lone minus, or digits beyond the range of qint64, make the conversion fail, so
            // -99999999999999999999 is rejected rather than wrapped.
            value.integer = m_text.mid(start, m_pos - start).toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("a number is expected"));
        } else if (c == '[') {
            value.kind = LayoutValue::Set;
            ++m_pos;
            skipBlanks();
            // [] gives an empty set; items are names separated by commas, with blanks but no line
            // breaks between them.
            if (peek() != ']') {
                for (;;) {
                    value.items.append(QString::fromUtf8(identifier()));
                    skipBlanks();
                    if (peek() == ']')
                        break;
                    expect(',');
                }
            }
            // Steps over the closing bracket, the only way the loop above ends without an error.
            ++m_pos;
        } else {
            value.kind = LayoutValue::Identifier;
            value.text = QString::fromUtf8(identifier());
        }
        return value;
    }

    QString parseString()
    {
        QByteArray utf8;
        for (;;) {
            // Quoted pieces and # codes are joined until some other character comes; for example
            // 'It''s'#65 gives It's followed by A.
            if (peek() == '\'') {
                ++m_pos;
                for (;;) {
                    // A string must close on the line it started.
                    if (atEnd() || peek() == '\n')
                        fail(QStringLiteral("the string is not closed"));
                    const char c = m_text.at(m_pos++);
                    if (c == '\'') {
                        // A doubled apostrophe stands for one: the second is skipped and the first
                        // appended, while a single one closes the piece.
                        if (peek() != '\'')
                            break;
                        ++m_pos;
                    }
                    utf8.append(c);
                }
            } else if (peek() == '#') {
                ++m_pos;
                const qsizetype start = m_pos;
                while (!atEnd() && peek() >= '0' && peek() <= '9')
                    ++m_pos;
                bool ok = false;
                const uint code = m_text.mid(start, m_pos - start).toUInt(&ok);
                // A # with no digits, or a code above the Unicode maximum, fails.
                if (!ok || code > 0x10FFFF)
                    fail(QStringLiteral("a character code is expected"));
                const char32_t ch = code;
                // Each code is encoded as UTF-8 so it joins the quoted bytes, and the whole is
                // decoded once at the end.
                utf8.append(QString::fromUcs4(&ch, 1).toUtf8());
            } else {
                break;
            }
        }
        return QString::fromUtf8(utf8);
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

} // namespace

int LayoutValue::ToInt(const QByteArray &property) const
{
    // Values are parsed as 64-bit so a number outside the int range is reported against its
    // property instead of being truncated.
    if (kind != Integer || integer < INT_MIN || integer > INT_MAX)
        wrongType(property, "a number");
    return int(integer);
}

QString LayoutValue::ToString(const QByteArray &property) const
{
    if (kind != String)
        wrongType(property, "a string");
    return text;
}

bool LayoutValue::ToBool(const QByteArray &property) const
{
    // Only the exact names True and False count; true, 1 or 'True' raise the error.
    if (kind == Identifier && text == QLatin1String("True"))
        return true;
    if (kind == Identifier && text == QLatin1String("False"))
        return false;
    wrongType(property, "True or False");
}

QString LayoutValue::ToIdentifier(const QByteArray &property) const
{
    if (kind != Identifier)
        wrongType(property, "a name");
    return text;
}

QStringList LayoutValue::ToSet(const QByteArray &property) const
{
    if (kind != Set)
        wrongType(property, "a set");
    return items;
}

LayoutObject ParseLayout(const QByteArray &text)
{
    return Parser(text).ParseRoot();
}
