#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

#include <vector>

class QXmlStreamAttributes;

// The rules of an SVG document's style sheets. Selectors are read as CSS 2.1
// and Selectors 3 write them: types, "*", classes, ids, attributes (present,
// =, ~=, |=, ^=, $=, *=), the structural pseudo-classes (:root, :empty,
// :first-child and the other child and of-type ones, :nth-child(an+b) and
// its kin) and :not() of one of these, joined by descendant (white space),
// child (">"), adjacent ("+") and general sibling ("~") combinators, and lists
// of them. A pseudo-class of an interactive document (:hover, :lang() and the
// like) never matches a drawing; a selector that does not read, or a
// pseudo-element, drops its whole rule. Rules inside @media for screen or all
// are read as if they stood outside it; other at-rules are left out.
class SvgStyleSheet
{
public:
    // The document as selectors walk it. An element is the caller's own
    // pointer to it; null for none.
    class Tree
    {
    public:
        using Element = const void*;
        // Its local name.
        virtual QStringRef name(Element e) const = 0;
        // An attribute as written (by its qualified name); null when absent.
        virtual QString attribute(Element e, const QString& qualifiedName) const = 0;
        // Null above the document element.
        virtual Element parent(Element e) const = 0;
        // The element before it among its parent's children; null for the first.
        virtual Element previous(Element e) const = 0;
        // Where it stands among its parent's child elements (of its own name
        // alone with sameName): 0-based, and how many there are; index -1
        // where the tree cannot tell (then no structural pseudo-class matches).
        struct Position
        {
            int index = -1;
            int count = 0;
        };
        virtual Position position(Element e, bool sameName) const = 0;
        // Whether it holds no element and no character data.
        virtual bool isEmpty(Element e) const = 0;

    protected:
        ~Tree() = default;
    };

    // What the rules give one property: the value, whether it is
    // !important, and where it stands in the cascade (specificity, then the
    // order of the rules).
    struct Declared
    {
        QString value;
        bool important = false;
        int specificity = 0;
        int order = 0;
    };

    SvgStyleSheet();
    ~SvgStyleSheet();
    SvgStyleSheet(const SvgStyleSheet&) = delete;
    SvgStyleSheet& operator=(const SvgStyleSheet&) = delete;

    // Adds the rules of a <style> element's text.
    void read(QString text);
    bool isEmpty() const { return m_rules.isEmpty(); }

    // The winning declaration of each property (lower case) among the rules
    // that match the element: !important over normal, then the more specific,
    // then the later. A `font` shorthand is given as its longhands.
    QHash<QString, Declared> declarations(const Tree& tree, Tree::Element element) const;

    // The same as plain values, for an element seen without its ancestors
    // and siblings (rules with a combinator or a structural pseudo-class do
    // not match it).
    QHash<QString, QString> properties(const QStringRef& name, const QXmlStreamAttributes& attributes) const;

    // A declaration list ("a:b; c:d !important"), a `font` shorthand as its
    // longhands, in order: property (lower case), value, !important.
    struct Declaration
    {
        QString property;
        QString value;
        bool important = false;
    };
    static QVector<Declaration> parseDeclarations(const QString& text);

private:
    // One attribute test: [name], or [name op value] with op one of
    // = ~ | ^ $ * (for =, ~=, |=, ^=, $=, *=).
    struct AttributeTest
    {
        QString name;
        char op = 0; // 0: present
        QString value;
    };
    // A structural pseudo-class as an+b of the element's place among its
    // siblings (of its name alone with sameName; counted from the last with
    // fromEnd); :root and :empty of their own; one that never matches.
    struct PseudoClass
    {
        enum Kind { Nth, Root, Empty, Never } kind = Never;
        int a = 0, b = 1;
        bool sameName = false;
        bool fromEnd = false;
    };
    struct Compound
    {
        QString type; // empty for any
        QStringList classes;
        QStringList ids;
        QVector<AttributeTest> attributes;
        QVector<PseudoClass> pseudoClasses;
        std::vector<Compound> negations; // :not() of each, one simple selector each
        char combinator = 0;         // to the compound on its left: ' ', '>', '+' or '~'
    };
    class SelectorReader;
    struct Rule
    {
        QVector<Compound> compounds; // left to right, the subject last
        QVector<Declaration> declarations;
        int specificity = 0;
        int order = 0;
    };
    // The id and class attributes of the element a rule is tried on.
    struct Known
    {
        QString id;
        QString classes;
    };
    void readRules(const QString& text);
    static bool matches(const Compound& c, const Tree& tree, Tree::Element e, const Known* known);
    static bool matches(const Rule& r, int compound, const Tree& tree, Tree::Element e, const Known* known);
    QVector<Rule> m_rules;
};
