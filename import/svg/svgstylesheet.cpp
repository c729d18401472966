#include "svgstylesheet.h"

#include <QRegularExpression>
#include <QXmlStreamAttributes>

namespace {

// The longhands of a `font` shorthand ("italic bold 20px/1.5 'A B', serif"):
// those it does not give are reset, as CSS does; empty when it does not read
// as one (a system font name, no size or no family).
QVector<QPair<QString, QString>> fontLonghands(const QString& value)
{
    // Group 1 is the size and group 2 the line height after a slash: "20px/1.5" gives "20px" and
    // "1.5". The anchors make the whole token fit, so a word that merely contains a size is not
    // taken for one.
    static const QRegularExpression sizeToken(QStringLiteral(
        "^((?:[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?(?:px|pt|pc|mm|cm|in|em|ex|rem|%)?)"
        "|xx-small|x-small|small|medium|large|x-large|xx-large|larger|smaller)(?:/(\\S+))?$"));
    // These are the reset values. A token before the size may replace one, and whatever is still
    // "normal" at the size token is written out as such, so "20px serif" also cancels an earlier
    // bold.
    QString style = QStringLiteral("normal"), variant = style, weight = style, stretch = style;
    int at = 0;
    const QString v = value.trimmed();
    while (at < v.size()) {
        while (at < v.size() && v.at(at).isSpace())
            ++at;
        int end = at;
        while (end < v.size() && !v.at(end).isSpace())
            ++end;
        const QString token = v.mid(at, end - at);
        const QRegularExpressionMatch size = sizeToken.match(token);
        if (size.hasMatch()) {
            // The size ends the scan: the rest of the value is the family list, taken whole with
            // its spaces, commas and quotes. A size without a family makes the shorthand invalid.
            const QString family = v.mid(end).trimmed();
            if (family.isEmpty())
                return {};
            QVector<QPair<QString, QString>> out{{QStringLiteral("font-style"), style},
                                                 {QStringLiteral("font-variant"), variant},
                                                 {QStringLiteral("font-weight"), weight},
                                                 {QStringLiteral("font-stretch"), stretch},
                                                 {QStringLiteral("font-size"), size.captured(1)},
                                                 {QStringLiteral("font-family"), family}};
            out.append({QStringLiteral("line-height"),
                        size.captured(2).isEmpty() ? QStringLiteral("normal") : size.captured(2)});
            return out;
        }
        // Keywords are compared and stored in lower case; the family keeps its own case because it
        // is cut from the untouched value.
        const QString t = token.toLower();
        if (t == QLatin1String("italic") || t == QLatin1String("oblique"))
            style = t;
        else if (t == QLatin1String("small-caps"))
            variant = t;
        else if (t == QLatin1String("bold") || t == QLatin1String("bolder") || t == QLatin1String("lighter")
                 || (t.size() == 3 && t.endsWith(QLatin1String("00")) && t.at(0) >= QLatin1Char('1')
                     && t.at(0) <= QLatin1Char('9')))
            weight = t;
        else if (t.endsWith(QLatin1String("condensed")) || t.endsWith(QLatin1String("expanded")))
            stretch = t;
        else if (t != QLatin1String("normal"))
            return {};
        at = end;
    }
    // Reached when the tokens ran out before a size turned up, as with "bold" alone or an empty
    // value.
    return {};
}

// Whether a media query list applies to the screen Inkscape draws on.
bool forScreen(const QString& media)
{
    const QString m = media.trimmed().toLower();
    if (m.isEmpty())
        return true;
    // An entry has to be the bare word: "print, screen" passes through its second entry, while
    // "screen and (color)" does not, since the conditions are not evaluated.
    for (const QString& query : m.split(QLatin1Char(','))) {
        const QString q = query.trimmed();
        if (q == QLatin1String("screen") || q == QLatin1String("all"))
            return true;
    }
    return false;
}

} // namespace

QVector<SvgStyleSheet::Declaration> SvgStyleSheet::parseDeclarations(const QString& text)
{
    QVector<Declaration> out;
    for (const QString& declaration : text.split(QLatin1Char(';'))) {
        // Only the first colon separates, so later ones stay in the value. A piece with no colon,
        // or with nothing before it, is skipped; this also covers the empty piece after a final
        // ';'.
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        Declaration d;
        d.property = declaration.left(colon).trimmed().toLower();
        d.value = declaration.mid(colon + 1).trimmed();
        // "!important", white space allowed after the "!".
        if (d.value.endsWith(QLatin1String("important"), Qt::CaseInsensitive)) {
            // 9 is the length of "important". "red ! important" becomes "red !" here and "red"
            // below; without the "!" the value is left as it was written.
            const QString before = d.value.chopped(9).trimmed();
            if (before.endsWith(QLatin1Char('!'))) {
                d.important = true;
                d.value = before.chopped(1).trimmed();
            }
        }
        if (d.property == QLatin1String("font")) {
            // The longhands take over the importance of the shorthand and its place in the list,
            // so a "font-size" written after "font" still overrides it. An unreadable shorthand
            // gives an empty list and so adds nothing.
            for (const auto& longhand : fontLonghands(d.value))
                out.append({longhand.first, longhand.second, d.important});
            continue;
        }
        out.append(std::move(d));
    }
    return out;
}

// Takes the text by value because comments are cut out of it in place. Calls add up: rules from an
// earlier call stay and rank before the new ones.
void SvgStyleSheet::read(QString text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    text.remove(comment);
    // At-rules: the rules of @media for the screen stand as they are; any
    // other at-rule goes with its block or up to its ';'.
    QString plain;
    int at = 0;
    while (at < text.size()) {
        const int sign = text.indexOf(QLatin1Char('@'), at);
        if (sign < 0) {
            plain += text.mid(at);
            break;
        }
        plain += text.mid(at, sign - at);
        const int open = text.indexOf(QLatin1Char('{'), sign);
        const int semicolon = text.indexOf(QLatin1Char(';'), sign);
        // Whichever of ';' and '{' comes first tells the two forms apart: "@import url(a.css);"
        // ends at its semicolon, while "@font-face {" opens a block. With neither, the rest of the
        // text is dropped.
        if (open < 0 || (semicolon >= 0 && semicolon < open)) {
            at = semicolon < 0 ? text.size() : semicolon + 1;
            continue;
        }
        // Counts nested braces, because an @media block holds whole rules with braces of their
        // own. The loop steps once more after depth reaches 0, which leaves end just past the
        // closing brace.
        int depth = 1, end = open + 1;
        for (; end < text.size() && depth > 0; ++end)
            depth += text.at(end) == QLatin1Char('{') ? 1 : text.at(end) == QLatin1Char('}') ? -1 : 0;
        const QString head = text.mid(sign + 1, open - sign - 1).trimmed();
        // Cuts off both outer braces: in "@media screen{a{fill:red}}" open is 13 and end is 26, so
        // 11 characters from 14 on are kept, "a{fill:red}". mid(5) skips the word "media". The
        // line break keeps the kept text apart from what follows.
        if (head.startsWith(QLatin1String("media"), Qt::CaseInsensitive) && forScreen(head.mid(5)))
            plain += text.mid(open + 1, end - open - 2) + QLatin1Char('\n');
        at = end;
    }
    readRules(plain);
}


// One selector list read from its text, left to right; any part of it that
// does not read fails the whole list, as CSS drops such a rule.
class SvgStyleSheet::SelectorReader
{
public:
    // Keeps a reference to the text, not a copy, so the string has to outlive the reader.
    explicit SelectorReader(const QString& text) : m_text(text) {}

    // Each selector's compounds, the subject last, and its specificity.
    bool list(QVector<QPair<QVector<Compound>, int>>& out)
    {
        // The loop runs again after a comma, so "a," fails on the missing second selector. On
        // failure out may already hold the selectors read so far; the caller must ignore it.
        do {
            skipSpace();
            QVector<Compound> compounds;
            int specificity = 0;
            if (!selector(compounds, specificity))
                return false;
            out.append({std::move(compounds), specificity});
            skipSpace();
        } while (take(QLatin1Char(',')));
        // selector() stops quietly at a character it cannot use; this check turns such leftovers
        // into a failure.
        return atEnd();
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek(int ahead = 0) const
    {
        // Past the end this gives a null character, which is neither a space, a name character nor
        // punctuation, so callers can look ahead without a bounds check of their own.
        return m_at + ahead < m_text.size() ? m_text.at(m_at + ahead) : QChar();
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // The result tells whether white space was there at all, which selector() needs to see a
    // descendant combinator.
    bool skipSpace()
    {
        const int from = m_at;
        while (!atEnd() && peek().isSpace())
            ++m_at;
        return m_at > from;
    }

    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        return u >= '0' && u <= '9' ? u - '0' : u >= 'a' && u <= 'f' ? u - 'a' + 10 : u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
    }
    // Digits and '-' may continue a name but not start one; identifier() deals with a leading '-'
    // itself.
    static bool nameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
    static bool nameChar(QChar c) { return nameStart(c) || c.isDigit() || c == QLatin1Char('-'); }

    // A backslash escape: hex digits (a code point, one white space after
    // them taken with them) or the character itself.
    bool escape(QString& into)
    {
        // A backslash as the last character has nothing to escape and fails the read.
        if (!take(QLatin1Char('\\')) || atEnd())
            return false;
        int digits = 0;
        uint code = 0;
        // Stops after six digits, so the code is at most 0xFFFFFF and cannot overflow.
        for (int digit; digits < 6 && (digit = hexDigit(peek())) >= 0; ++digits, ++m_at)
            code = code * 16 + uint(digit);
        if (digits == 0) {
            into += m_text.at(m_at++);
            return true;
        }
        // This space merely marks the end of the digits: "\31 23" reads as "123", not as "1"
        // followed by a descendant. A second space would count as ordinary white space.
        if (!atEnd() && peek().isSpace())
            ++m_at;
        // Zero and numbers beyond the Unicode range turn into the replacement character instead of
        // failing the selector.
        if (code == 0 || code > 0x10FFFF)
            code = 0xFFFD;
        into += QString::fromUcs4(&code, 1);
        return true;
    }

    bool identifier(QString& out)
    {
        out.clear();
        // A '-' is accepted only when a name start or an escape follows, so "-a" is a name while
        // "-1" and "--a" are not.
        if (peek() == QLatin1Char('-') && (nameStart(peek(1)) || peek(1) == QLatin1Char('\\')))
            out += m_text.at(m_at++);
        if (peek() == QLatin1Char('\\')) {
            if (!escape(out))
                return false;
        } else if (nameStart(peek())) {
            out += m_text.at(m_at++);
        } else {
            return false;
        }
        while (!atEnd()) {
            if (peek() == QLatin1Char('\\')) {
                if (!escape(out))
                    return false;
            } else if (nameChar(peek())) {
                out += m_text.at(m_at++);
            } else {
                break;
            }
        }
        return true;
    }

    // An identifier or a quoted string.
    bool value(QString& out)
    {
        const QChar quote = peek();
        // Without quotes the value must be a valid name, so [x=1] fails and takes its rule with
        // it, while [x="1"] reads.
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return identifier(out);
        ++m_at;
        out.clear();
        while (!atEnd() && peek() != quote) {
            if (peek() == QLatin1Char('\\')) {
                // A backslash before a line break continues the string on the next line; both
                // characters are dropped. A line break without it is an error.
                if (peek(1) == QLatin1Char('\n')) {
                    m_at += 2;
                    continue;
                }
                if (!escape(out))
                    return false;
                continue;
            }
            if (peek() == QLatin1Char('\n'))
                return false;
            out += m_text.at(m_at++);
        }
        // Fails when the text ran out before the closing quote.
        return take(quote);
    }

    // Reads compounds and the combinators between them until a comma, the end or something
    // unusable. Specificity adds up over all compounds.
    bool selector(QVector<Compound>& out, int& specificity)
    {
        Compound first;
        if (!compound(first, specificity, false))
            return false;
        out.append(std::move(first));
        for (;;) {
            // White space counts as a combinator only if no symbol follows and something other
            // than a comma is left: "a > b" gives '>', "a b" gives ' ', and the space in "a , b"
            // gives nothing.
            const bool spaced = skipSpace();
            char combinator = 0;
            if (peek() == QLatin1Char('>') || peek() == QLatin1Char('+') || peek() == QLatin1Char('~')) {
                combinator = char(m_text.at(m_at++).unicode());
                skipSpace();
            } else if (spaced && !atEnd() && peek() != QLatin1Char(',')) {
                combinator = ' ';
            } else {
                return true;
            }
            Compound next;
            if (!compound(next, specificity, false))
                return false;
            // The combinator is stored with the compound on its right: "g > text" becomes g with 0
            // and text with '>'. The matcher relies on this, since it starts at the right and
            // needs to know how to go left.
            next.combinator = combinator;
            out.append(std::move(next));
        }
    }

    // A compound ("text.a[x=y]:first-child"); with simple, exactly one of
    // its parts (an argument of :not()).
    bool compound(Compound& c, int& specificity, bool simple)
    {
        // Counts what was read, because "*" leaves the compound as empty as reading nothing does.
        // Zero parts is a failure, as in "a > > b".
        int parts = 0;
        if (take(QLatin1Char('*'))) {
            ++parts;
        } else if (nameStart(peek()) || peek() == QLatin1Char('\\')
                   || (peek() == QLatin1Char('-') && nameStart(peek(1)))) {
            if (!identifier(c.type))
                return false;
            specificity += 1;
            ++parts;
        }
        if (peek() == QLatin1Char('|'))
            return false; // namespaces are not read
        for (;;) {
            if (simple && parts > 0)
                break;
            QString name;
            if (take(QLatin1Char('#'))) {
                if (!identifier(name))
                    return false;
                c.ids << name;
                // Specificity is packed into one number: 10000 for an id, 100 for a class,
                // attribute or pseudo-class, 1 for a type. "#a .b text" comes to 10101. The ranks
                // stay apart while a selector has fewer than 100 parts of a lower rank.
                specificity += 10000;
            } else if (take(QLatin1Char('.'))) {
                if (!identifier(name))
                    return false;
                c.classes << name;
                specificity += 100;
            } else if (take(QLatin1Char('['))) {
                if (!attribute(c))
                    return false;
                specificity += 100;
            } else if (take(QLatin1Char(':'))) {
                if (!pseudoClass(c, specificity, simple))
                    return false;
            } else {
                break;
            }
            ++parts;
        }
        return parts > 0;
    }

    // Called with the '[' already taken; the test is added to the compound only once the ']' has
    // been read.
    bool attribute(Compound& c)
    {
        AttributeTest test;
        skipSpace();
        if (!identifier(test.name))
            return false;
        skipSpace();
        if (take(QLatin1Char(']'))) {
            c.attributes.append(std::move(test));
            return true;
        }
        const QChar op = peek();
        if (op == QLatin1Char('=')) {
            test.op = '=';
            ++m_at;
        } else if (QStringLiteral("~|^$*").contains(op) && peek(1) == QLatin1Char('=')) {
            // Two-character operators are kept as their first character, the '=' being implied;
            // matches() switches on it.
            test.op = char(op.unicode());
            m_at += 2;
        } else {
            return false;
        }
        skipSpace();
        if (!value(test.value))
            return false;
        skipSpace();
        if (!take(QLatin1Char(']')))
            return false;
        c.attributes.append(std::move(test));
        return true;
    }

    // an+b as :nth-child() writes it ("odd", "even", "3", "-n+2", "2n + 1").
    static bool nth(QString text, PseudoClass& p)
    {
        // With the spaces gone and in lower case, "2N + 1" is read as "2n+1".
        text = text.simplified().remove(QLatin1Char(' ')).toLower();
        if (text == QLatin1String("odd")) {
            p.a = 2;
            p.b = 1;
            return true;
        }
        if (text == QLatin1String("even")) {
            p.a = 2;
            p.b = 0;
            return true;
        }
        static const QRegularExpression form(QStringLiteral("^(?:([+-]?\\d*)n)?([+-]?\\d+)?$"));
        const QRegularExpressionMatch m = form.match(text);
        // Both halves of the pattern are optional, so an empty argument would match it and has to
        // be turned away here.
        if (text.isEmpty() || !m.hasMatch() || (!text.contains(QLatin1Char('n')) && m.captured(2).isEmpty()))
            return false;
        const QString a = m.captured(1);
        const bool hasN = text.contains(QLatin1Char('n'));
        // Without an n the number is b alone: "3" gives a = 0, b = 3. A bare or signed n stands
        // for 1 or -1, so "-n+2" gives a = -1, b = 2. A missing b converts to 0.
        p.a = !hasN ? 0 : a.isEmpty() || a == QLatin1String("+") ? 1 : a == QLatin1String("-") ? -1 : a.toInt();
        p.b = m.captured(2).toInt();
        return true;
    }

    // The text up to the ")" that closes an argument, nested ones kept.
    bool argument(QString& out)
    {
        // Starts at 1 for the parenthesis the caller has already taken. The closing one is
        // consumed but left out of the result.
        int depth = 1;
        const int from = m_at;
        for (; !atEnd(); ++m_at) {
            if (peek() == QLatin1Char('('))
                ++depth;
            else if (peek() == QLatin1Char(')') && --depth == 0)
                break;
        }
        if (atEnd())
            return false;
        out = m_text.mid(from, m_at - from);
        ++m_at;
        return true;
    }

    // Tells apart two kinds of names without a test here: pseudo-elements return false and so drop
    // the rule, while others, such as :hover, are stored as Never. Thus in "a:hover, b" the part
    // for b still works.
    bool pseudoClass(Compound& c, int& specificity, bool simple)
    {
        if (peek() == QLatin1Char(':'))
            return false; // a pseudo-element: nothing of a drawing
        QString name;
        if (!identifier(name))
            return false;
        name = name.toLower();
        // Added before the name is looked at, so the :not() branch has to take it back.
        specificity += 100;
        PseudoClass p;
        if (take(QLatin1Char('('))) {
            if (name == QLatin1String("not")) {
                // simple is set while reading the argument of a :not(), so this refuses one :not()
                // inside another.
                if (simple)
                    return false;
                skipSpace();
                Compound negated;
                int inner = 0;
                if (!compound(negated, inner, true) || !negated.negations.empty())
                    return false;
                skipSpace();
                if (!take(QLatin1Char(')')))
                    return false;
                // For ":not(.a)" 100 was added above and inner is 100, so the sum is 100, the
                // weight of ".a" alone.
                specificity += inner - 100; // :not() itself counts for nothing
                c.negations.push_back(std::move(negated));
                return true;
            }
            QString text;
            // The argument is read before the name is judged, so an unknown function such as
            // :lang(en) is stepped over and stays Never.
            if (!argument(text))
                return false;
            const bool child = name == QLatin1String("nth-child") || name == QLatin1String("nth-last-child");
            const bool ofType = name == QLatin1String("nth-of-type") || name == QLatin1String("nth-last-of-type");
            if (child || ofType) {
                if (!nth(text, p))
                    return false;
                p.kind = PseudoClass::Nth;
                p.sameName = ofType;
                p.fromEnd = name.contains(QLatin1String("last"));
            }
            c.pseudoClasses.append(p);
            return true;
        }
        // These pseudo-elements may also be written with a single colon, so they are caught by
        // name here.
        for (const char* element : {"before", "after", "first-line", "first-letter"})
            if (name == QLatin1String(element))
                return false;
        if (name == QLatin1String("root")) {
            p.kind = PseudoClass::Root;
        } else if (name == QLatin1String("empty")) {
            p.kind = PseudoClass::Empty;
        } else {
            struct Structural
            {
                const char* name;
                int a, b;
                bool sameName, fromEnd;
            };
            // The "only" ones are both the first and the last: two tests.
            static const Structural structural[] = {
                {"first-child", 0, 1, false, false},   {"last-child", 0, 1, false, true},
                {"only-child", 0, 1, false, false},    {"first-of-type", 0, 1, true, false},
                {"last-of-type", 0, 1, true, true},    {"only-of-type", 0, 1, true, false}};
            for (const Structural& s : structural) {
                if (name != QLatin1String(s.name))
                    continue;
                p.kind = PseudoClass::Nth;
                p.a = s.a;
                p.b = s.b;
                p.sameName = s.sameName;
                p.fromEnd = s.fromEnd;
                // The copy counts from the end and p from the start. The first of two children is
                // number 1 from the start but 2 from the end, so it fails; a sole child is 1 both
                // ways.
                if (name.startsWith(QLatin1String("only"))) {
                    PseudoClass last = p;
                    last.fromEnd = true;
                    c.pseudoClasses.append(last);
                }
                break;
            }
        }
        c.pseudoClasses.append(p);
        return true;
    }

    const QString& m_text;
    // The next character to read. Failed reads do not put it back, so a failure has to be passed
    // up and not answered by trying another form.
    int m_at = 0;
};

SvgStyleSheet::SvgStyleSheet() = default;
SvgStyleSheet::~SvgStyleSheet() = default;

void SvgStyleSheet::readRules(const QString& text)
{
    // Blocks end at a '}' outside a string.
    int at = 0;
    while (at < text.size()) {
        const int open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        int close = open + 1;
        // quote is null outside a string and otherwise holds the character that closes it. A
        // backslash in a string skips the next character, so an escaped quote does not end it.
        for (QChar quote; close < text.size(); ++close) {
            const QChar c = text.at(close);
            if (!quote.isNull()) {
                if (c == QLatin1Char('\\'))
                    ++close;
                else if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('}')) {
                break;
            }
        }
        const QString selectors = text.mid(at, open - at).trimmed();
        // If the closing brace is missing, close has run to the end of the text and the
        // declarations up to there still count.
        const QVector<Declaration> declarations = parseDeclarations(text.mid(open + 1, close - open - 1));
        at = close + 1;
        QVector<QPair<QVector<Compound>, int>> read;
        // A list that fails partway leaves some selectors in read; skipping the block here
        // discards them too.
        if (declarations.isEmpty() || !SelectorReader(selectors).list(read))
            continue;
        // A list is split into one rule per selector, because "#a, b" has a different specificity
        // on either side of the comma.
        for (auto& selector : read) {
            Rule rule;
            rule.compounds = std::move(selector.first);
            rule.specificity = selector.second;
            rule.declarations = declarations;
            // The place in m_rules, which goes on counting over several calls of read().
            rule.order = m_rules.size();
            m_rules.append(std::move(rule));
        }
    }
}

namespace {

// Whether a white-space separated list holds the word.
bool hasWord(const QString& list, const QString& word)
{
    // An empty word would be found at every place, so it is ruled out first.
    if (word.isEmpty())
        return false;
    for (int from = 0;;) {
        const int at = list.indexOf(word, from);
        if (at < 0)
            return false;
        const int end = at + word.size();
        // A hit counts only with white space or an end of the list on both sides. For "lab" in
        // "label lab" the hit at 0 runs into an 'e', and the search goes on to the one at 6.
        if ((at == 0 || list.at(at - 1).isSpace()) && (end == list.size() || list.at(end).isSpace()))
            return true;
        from = at + 1;
    }
}

} // namespace

// Passes when no part of the compound fails, so one without parts ("*") fits any element. known,
// if given, must belong to e; it saves asking the tree for the id and class again.
bool SvgStyleSheet::matches(const Compound& c, const Tree& tree, Tree::Element e, const Known* known)
{
    if (!c.type.isEmpty() && tree.name(e) != c.type)
        return false;
    if (!c.ids.isEmpty()) {
        const QString id = known ? known->id : tree.attribute(e, QStringLiteral("id"));
        for (const QString& k : c.ids)
            if (id != k)
                return false;
    }
    if (!c.classes.isEmpty()) {
        const QString classes = known ? known->classes : tree.attribute(e, QStringLiteral("class"));
        for (const QString& k : c.classes)
            if (!hasWord(classes, k))
                return false;
    }
    for (const AttributeTest& t : c.attributes) {
        const QString v = tree.attribute(e, t.name);
        // Null means the attribute is absent, which fails even a bare [name]. An empty but present
        // attribute goes on to the test.
        if (v.isNull())
            return false;
        const QString& w = t.value;
        // Stays true for op 0, where being present is enough.
        bool ok = true;
        switch (t.op) {
        case '=': ok = v == w; break;
        case '~': ok = !w.contains(QRegularExpression(QStringLiteral("\\s"))) && hasWord(v, w); break;
        // "en" accepts "en" and "en-US" but not "english".
        case '|': ok = v == w || v.startsWith(w + QLatin1Char('-')); break;
        // Strings start with, end with and contain the empty string, so without the check [x^=""]
        // would match wherever x is present.
        case '^': ok = !w.isEmpty() && v.startsWith(w); break;
        case '$': ok = !w.isEmpty() && v.endsWith(w); break;
        case '*': ok = !w.isEmpty() && v.contains(w); break;
        default: break;
        }
        if (!ok)
            return false;
    }
    for (const PseudoClass& p : c.pseudoClasses) {
        switch (p.kind) {
        case PseudoClass::Root:
            if (tree.parent(e))
                return false;
            break;
        case PseudoClass::Empty:
            if (!tree.isEmpty(e))
                return false;
            break;
        case PseudoClass::Nth: {
            const Tree::Position at = tree.position(e, p.sameName);
            if (at.index < 0)
                return false;
            // 1-based, from the first or the last.
            const int n = p.fromEnd ? at.count - at.index : at.index + 1;
            // Asks whether n = a*k + b for some whole k >= 0. For 2n+1, n = 3 gives k = 1, a hit;
            // for -n+2, n = 3 gives k = -1, a miss. a = 0 is handled apart to avoid dividing by
            // zero.
            const bool hit = p.a == 0 ? n == p.b : (n - p.b) % p.a == 0 && (n - p.b) / p.a >= 0;
            if (!hit)
                return false;
            break;
        }
        case PseudoClass::Never:
            return false;
        }
    }
    // An argument that is Never fails here, so :not(:hover) holds for any element.
    for (const Compound& n : c.negations)
        if (matches(n, tree, e, known))
            return false;
    return true;
}

// Right to left: compound k against e, then the ones before it against the
// elements its combinator names (the nearest that matches taken first, the
// others tried in turn).
bool SvgStyleSheet::matches(const Rule& r, int k, const Tree& tree, Tree::Element e, const Known* known)
{
    // known describes only the element the caller began with; the calls below go to other elements
    // and pass null.
    if (!matches(r.compounds[k], tree, e, known))
        return false;
    if (k == 0)
        return true;
    switch (r.compounds[k].combinator) {
    case '>': {
        const Tree::Element p = tree.parent(e);
        return p && matches(r, k - 1, tree, p, nullptr);
    }
    case '+': {
        const Tree::Element s = tree.previous(e);
        return s && matches(r, k - 1, tree, s, nullptr);
    }
    case '~':
        for (Tree::Element s = tree.previous(e); s; s = tree.previous(s))
            if (matches(r, k - 1, tree, s, nullptr))
                return true;
        return false;
    default:
        // Going on after a failed ancestor matters: for "svg > g text" in svg > g > g > text, the
        // inner g has the wrong parent, and the match is found through the outer one.
        for (Tree::Element p = tree.parent(e); p; p = tree.parent(p))
            if (matches(r, k - 1, tree, p, nullptr))
                return true;
        return false;
    }
}

QHash<QString, SvgStyleSheet::Declared> SvgStyleSheet::declarations(const Tree& tree, Tree::Element element) const
{
    QHash<QString, Declared> out;
    // Every rule looks at the element's classes and id: read once.
    const Known known{tree.attribute(element, QStringLiteral("id")), tree.attribute(element, QStringLiteral("class"))};
    for (const Rule& r : m_rules) {
        // Starts at the last compound, the subject. The index is valid because the reader never
        // delivers a selector without compounds.
        if (!matches(r, r.compounds.size() - 1, tree, element, &known))
            continue;
        for (const Declaration& d : r.declarations) {
            // If the two differ in importance, the important one stays or takes over whatever the
            // specificities are; otherwise the earlier one stays only if strictly more specific.
            // Equal specificity lets the later one replace it, also within a single block.
            const auto found = out.constFind(d.property);
            // Rules come in order: a later one of the same weight wins.
            if (found != out.constEnd()
                && (found->important != d.important ? found->important : found->specificity > r.specificity))
                continue;
            out.insert(d.property, {d.value, d.important, r.specificity, r.order});
        }
    }
    return out;
}

namespace {

// One element of a stream, without its parent or siblings.
class LoneElement : public SvgStyleSheet::Tree
{
public:
    LoneElement(const QStringRef& name, const QXmlStreamAttributes& attributes)
        : m_name(name), m_attributes(attributes)
    {
    }
    QStringRef name(Element) const override { return m_name; }
    QString attribute(Element, const QString& qualifiedName) const override
    {
        for (const QXmlStreamAttribute& a : m_attributes)
            if (a.qualifiedName() == qualifiedName)
                return a.value().toString();
        // Null, not an empty string: matches() tells an absent attribute by it.
        return QString();
    }
    // With no parent and no previous sibling, the walks for combinators end at once, so a rule of
    // several compounds cannot match.
    Element parent(Element) const override { return nullptr; }
    Element previous(Element) const override { return nullptr; }
    // The default position has index -1, which fails the tests that depend on a place among
    // siblings.
    Position position(Element, bool) const override { return {}; }
    // The content is not known here, so :empty is answered with no.
    bool isEmpty(Element) const override { return false; }

private:
    QStringRef m_name;
    // Borrowed from the caller, like the name, so this object must not outlive the call it is made
    // for.
    const QXmlStreamAttributes& m_attributes;
};

} // namespace

QHash<QString, QString> SvgStyleSheet::properties(const QStringRef& name, const QXmlStreamAttributes& attributes) const
{
    QHash<QString, QString> out;
    if (m_rules.isEmpty())
        return out;
    const LoneElement self(name, attributes);
    // The address of self merely serves as a non-null element; LoneElement ignores the pointer it
    // is given.
    const auto given = declarations(self, &self);
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        out.insert(it.key(), it->value);
    return out;
}
