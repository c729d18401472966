#include "svgstylesheet.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

void SvgStyleSheet::read(QString text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression simple(
        QStringLiteral("^(\\*|[A-Za-z][\\w-]*)?((?:\\.[\\w-]+)*)(?:#([\\w-]+))?((?:\\.[\\w-]+)*)$"));
    text.remove(comment);
    for (const QString& block : text.split(QLatin1Char('}'))) {
        const int open = block.indexOf(QLatin1Char('{'));
        if (open < 0 || block.contains(QLatin1Char('@')))
            continue;
        QVector<QPair<QString, QString>> declarations;
        for (const QString& declaration : block.mid(open + 1).split(QLatin1Char(';'))) {
            const int colon = declaration.indexOf(QLatin1Char(':'));
            QString value = declaration.mid(colon + 1).trimmed();
            if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive))
                value = value.chopped(10).trimmed();
            if (colon > 0)
                declarations.append({declaration.left(colon).trimmed().toLower(), value});
        }
        for (const QString& selector : block.left(open).split(QLatin1Char(','))) {
            const QString trimmed = selector.trimmed();
            const QRegularExpressionMatch m = simple.match(trimmed);
            if (trimmed.isEmpty() || !m.hasMatch())
                continue;
            Rule rule;
            rule.type = m.captured(1) == QLatin1String("*") ? QString() : m.captured(1);
            rule.classes = (m.captured(2) + m.captured(4)).split(QLatin1Char('.'), Qt::SkipEmptyParts);
            rule.id = m.captured(3);
            rule.declarations = declarations;
            rule.specificity = (rule.id.isEmpty() ? 0 : 10000) + 100 * rule.classes.size() + (rule.type.isEmpty() ? 0 : 1);
            m_rules.append(std::move(rule));
        }
    }
}

QHash<QString, QString> SvgStyleSheet::properties(const QStringRef& name, const QStringRef& classes,
                                                  const QStringRef& id) const
{
    QHash<QString, QString> out;
    if (m_rules.isEmpty())
        return out;
    const QVector<QStringRef> own = classes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const Rule*> matched;
    for (const Rule& r : m_rules) {
        if ((!r.type.isEmpty() && name != r.type) || (!r.id.isEmpty() && id != r.id))
            continue;
        bool all = true;
        for (const QString& c : r.classes)
            all = all && own.contains(QStringRef(&c));
        if (all)
            matched.push_back(&r);
    }
    std::stable_sort(matched.begin(), matched.end(),
                     [](const Rule* a, const Rule* b) { return a->specificity < b->specificity; });
    for (const Rule* r : matched)
        for (const auto& d : r->declarations)
            out.insert(d.first, d.second);
    return out;
}
