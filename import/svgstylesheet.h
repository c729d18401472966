#pragma once

#include <QHash>
#include <QString>
#include <QStringRef>
#include <QVector>

// The rules of an SVG document's style sheets that have a simple selector
// (a type, classes, an id, or "*", and lists of these), for what an element
// gets from them; rules with other selectors and at-rules are left out.
class SvgStyleSheet
{
public:
    // Adds the rules of a <style> element's text.
    void read(QString text);
    bool isEmpty() const { return m_rules.isEmpty(); }

    // What the rules give an element: its property names (lower case) and
    // values, the more specific rule's over the less, the later's over the
    // earlier.
    QHash<QString, QString> properties(const QStringRef& name, const QStringRef& classes,
                                       const QStringRef& id) const;

private:
    struct Rule
    {
        QString type; // empty for any
        QStringList classes;
        QString id;
        QVector<QPair<QString, QString>> declarations; // property (lower case), value
        int specificity = 0;
    };
    QVector<Rule> m_rules;
};
