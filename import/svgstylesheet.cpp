/*
 * Turns style sheet text into an ordered list of selector rules and works out which declarations
 * win for an element. Text goes through read, which strips comments and settles the at-rules, then
 * readRules, which stores one rule for each usable selector with its specificity and position. A
 * lookup walks the rules in stored order, matches each one from the subject outwards and merges
 * the declarations by weight. The rule list is the only state and grows with each read, so sheets
 * have to be read in document order, before the lookups that should see them.
 */
#include "svgstylesheet.h"

#include <QRegularExpression>

namespace {

// The longhands of a `font` shorthand ("italic bold 20px/1.5 'A B', serif"):
// those it does not give are reset, as CSS does; empty when it does not read
// as one (a system font name, no size or no family).
QVector<QPair<QString, QString>> fontLonghands(const QString& value)
{
    static const QRegularExpression sizeToken(QStringLiteral(
        "^((?:[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?(?:px|pt|pc|mm|cm|in|em|ex|rem|%)?)"
        "|xx-small|x-small|small|medium|large|x-large|xx-large|larger|smaller)(?:/(\\S+))?$"));
    // All four start as normal, so a part the shorthand leaves out is still returned, as a reset.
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
        // The size ends the optional words, and all that follows is the family list. "italic bold
        // 20px/1.5 'A B', serif" sets style and weight, then captures 20px and 1.5 and leaves 'A
        // B', serif as it stands, quotes included.
        const QRegularExpressionMatch size = sizeToken.match(token);
        if (size.hasMatch()) {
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
        // A plain "normal" changes nothing, since every part starts as that; an unknown word
        // rejects the whole shorthand.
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
    return {};
}

// A simple selector's compound ("text.a.b#c", "*", ".a"), false when it is
// something else (attributes, pseudo-classes).
bool readCompound(const QString& text, QString& type, QStringList& classes, QString& id)
{
    static const QRegularExpression compound(
        QStringLiteral("^(\\*|[A-Za-z][\\w-]*)?((?:[.#][\\w-]+)*)$"));
    const QRegularExpressionMatch m = compound.match(text);
    if (text.isEmpty() || !m.hasMatch())
        return false;
    type = m.captured(1) == QLatin1String("*") ? QString() : m.captured(1);
    static const QRegularExpression part(QStringLiteral("([.#])([\\w-]+)"));
    // On a false return classes and id may already be partly filled, so the caller has to discard
    // them, as readRules does with the whole rule.
    for (auto it = part.globalMatch(m.captured(2)); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        if (p.captured(1) == QLatin1String("."))
            classes << p.captured(2);
        else if (id.isEmpty() || id == p.captured(2))
            id = p.captured(2);
        else
            return false; // two ids never match
    }
    return true;
}

// Whether a media query list applies to the screen Inkscape draws on.
bool forScreen(const QString& media)
{
    const QString m = media.trimmed().toLower();
    if (m.isEmpty())
        return true;
    // Each query has to be the bare word: "print, screen" passes by its second entry, "screen and
    // (min-width: 10px)" does not.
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
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        Declaration d;
        d.property = declaration.left(colon).trimmed().toLower();
        d.value = declaration.mid(colon + 1).trimmed();
        // "!important", white space allowed after the "!".
        if (d.value.endsWith(QLatin1String("important"), Qt::CaseInsensitive)) {
            // 9 is the length of "important". "red ! important" is cut to "red !" and then to
            // "red"; without the "!" the word stays part of the value.
            const QString before = d.value.chopped(9).trimmed();
            if (before.endsWith(QLatin1Char('!'))) {
                d.important = true;
                d.value = before.chopped(1).trimmed();
            }
        }
        // Expanded here so that the cascade weighs each longhand by itself: a later font-size can
        // replace just that part. A shorthand that cannot be read adds nothing.
        if (d.property == QLatin1String("font")) {
            for (const auto& longhand : fontLonghands(d.value))
                out.append({longhand.first, longhand.second, d.important});
            continue;
        }
        out.append(std::move(d));
    }
    return out;
}

void SvgStyleSheet::read(QString text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Comments go first, so that an '@', a brace or a ';' inside one cannot steer the scan below.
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
        // A ';' before any '{' ends a statement such as @import. With neither left, the rest of
        // the text is dropped.
        if (open < 0 || (semicolon >= 0 && semicolon < open)) {
            at = semicolon < 0 ? text.size() : semicolon + 1;
            continue;
        }
        // Braces are counted because the block can hold rules with blocks of their own; the first
        // '}' need not be the one that closes it.
        int depth = 1, end = open + 1;
        for (; end < text.size() && depth > 0; ++end)
            depth += text.at(end) == QLatin1Char('{') ? 1 : text.at(end) == QLatin1Char('}') ? -1 : 0;
        const QString head = text.mid(sign + 1, open - sign - 1).trimmed();
        if (head.startsWith(QLatin1String("media"), Qt::CaseInsensitive) && forScreen(head.mid(5)))
            plain += text.mid(open + 1, end - open - 2) + QLatin1Char('\n');
        at = end;
    }
    readRules(plain);
}

void SvgStyleSheet::readRules(const QString& text)
{
    for (const QString& block : text.split(QLatin1Char('}'))) {
        const int open = block.indexOf(QLatin1Char('{'));
        if (open < 0)
            continue;
        const QVector<Declaration> declarations = parseDeclarations(block.mid(open + 1));
        // Each selector becomes a rule with its own specificity. An unusable one is dropped alone;
        // the others of the list stay.
        for (const QString& selector : block.left(open).split(QLatin1Char(','))) {
            // "a > b" and "a>b" alike: the combinators as words of their own.
            QString spaced = selector;
            spaced.replace(QLatin1Char('>'), QLatin1String(" > "));
            const QStringList words = spaced.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            Rule rule;
            bool valid = !words.isEmpty();
            bool child = false;
            for (const QString& w : words) {
                if (w == QLatin1String(">")) {
                    // A ">" needs a compound before it and may not follow another ">". One left
                    // over at the end is caught by the child test after the loop.
                    valid = valid && !rule.compounds.isEmpty() && !child;
                    child = true;
                    continue;
                }
                Compound c;
                valid = valid && readCompound(w, c.type, c.classes, c.id);
                c.child = child;
                child = false;
                // Ids weigh more than classes and classes more than types: "g > text.a#b" gives 1
                // + (10000 + 100 + 1) = 10102.
                rule.specificity += (c.id.isEmpty() ? 0 : 10000) + 100 * c.classes.size() + (c.type.isEmpty() ? 0 : 1);
                rule.compounds.append(std::move(c));
            }
            if (!valid || child)
                continue;
            rule.declarations = declarations;
            // The position keeps counting over several reads, so rules of a later sheet rank after
            // those of an earlier one.
            rule.order = m_rules.size();
            m_rules.append(std::move(rule));
        }
    }
}

bool SvgStyleSheet::matches(const Compound& c, const Element& e)
{
    if ((!c.type.isEmpty() && e.name != c.type) || (!c.id.isEmpty() && e.id != c.id))
        return false;
    for (const QString& k : c.classes)
        if (!e.classes.contains(QStringRef(&k)))
            return false;
    return true;
}

// Right to left: the subject is the element, each compound before it an
// ancestor (the parent for ">"), the nearest that matches taken first and
// the others tried in turn.
bool SvgStyleSheet::matches(const Rule& r, const Ancestry& element)
{
    // Most rules fail at the subject: that is looked at before anything else.
    const Element* subject = element(0);
    if (!subject || !matches(r.compounds.back(), *subject))
        return false;
    if (r.compounds.size() == 1)
        return true;
    // Tells whether the compounds from the first up to this one match when this one is placed at
    // depth. It is a std::function so that the lambda can call itself by name.
    const std::function<bool(int, int)> from = [&](int compound, int depth) {
        const Element* e = element(depth);
        if (!e || !matches(r.compounds[compound], *e))
            return false;
        if (compound == 0)
            return true;
        if (r.compounds[compound].child)
            return from(compound - 1, depth + 1);
        // The nearest match may fail further out. For "a > b c" with the ancestors b, x, b, a, the
        // b at depth 1 has the parent x and fails, so the search goes on to the b at depth 3,
        // whose parent is a.
        for (int up = depth + 1; element(up); ++up)
            if (from(compound - 1, up))
                return true;
        return false;
    };
    return from(r.compounds.size() - 1, 0);
}

QHash<QString, SvgStyleSheet::Declared> SvgStyleSheet::declarations(const Ancestry& element) const
{
    QHash<QString, Declared> out;
    for (const Rule& r : m_rules) {
        if (!matches(r, element))
            continue;
        for (const Declaration& d : r.declarations) {
            // Importance is compared first: a normal value from "#a" (10000) does not replace an
            // !important one from ".b" (100). With equal importance, the 10000 stays against a
            // later 100.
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

QHash<QString, QString> SvgStyleSheet::properties(const QStringRef& name, const QStringRef& classes,
                                                  const QStringRef& id) const
{
    QHash<QString, QString> out;
    if (m_rules.isEmpty())
        return out;
    const Element self{name, classes.split(QLatin1Char(' '), Qt::SkipEmptyParts), id};
    // The lambda hands out the address of self, which therefore has to live until declarations
    // returns.
    const auto given = declarations([&](int depth) { return depth == 0 ? &self : nullptr; });
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        out.insert(it.key(), it->value);
    return out;
}
