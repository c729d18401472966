#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

#include <functional>

// The rules of an SVG document's style sheets whose selectors are made of
// types, classes, ids and "*", joined by descendant (white space) and child
// (">") combinators, and lists of these; rules inside @media for screen or
// all are read as if they stood outside it. Other selectors and at-rules are
// left out.
class SvgStyleSheet
{
public:
    // One element as a selector sees it.
    struct Element
    {
        QStringRef name; // local
        QVector<QStringRef> classes;
        QStringRef id;
    };
    // The element at depth 0 and its ancestors above it; null past the root.
    using Ancestry = std::function<const Element*(int depth)>;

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

    // Adds the rules of a <style> element's text.
    void read(QString text);
    bool isEmpty() const { return m_rules.isEmpty(); }

    // The winning declaration of each property (lower case) among the rules
    // that match the element: !important over normal, then the more specific,
    // then the later. A `font` shorthand is given as its longhands.
    QHash<QString, Declared> declarations(const Ancestry& element) const;

    // The same as plain values, for an element seen without its ancestors
    // (rules with a combinator do not match it).
    QHash<QString, QString> properties(const QStringRef& name, const QStringRef& classes,
                                       const QStringRef& id) const;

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
    struct Compound
    {
        QString type; // empty for any
        QStringList classes;
        QString id;
        bool child = false; // joined to the compound on its left by ">"
    };
    struct Rule
    {
        QVector<Compound> compounds; // left to right, the subject last
        QVector<Declaration> declarations;
        int specificity = 0;
        int order = 0;
    };
    void readRules(const QString& text);
    static bool matches(const Compound& c, const Element& e);
    static bool matches(const Rule& r, const Ancestry& element);
    QVector<Rule> m_rules;
};
