/*
 * Builds the labels and number fields for page forms laid out in code. Each widget gets an object
 * name, which style sheet selectors and slots joined by name go by.
 */
#include "ui/settings/settingsform.h"

#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>


namespace SettingsForm {

QFont pageFont(int points, bool bold)
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int points, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(pageFont(points, bold));
    return l;
}

QDoubleSpinBox* number(QWidget* parent, const char* name, double min, double max, int decimals, double value,
                       const QString& unit, const QString& title)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setFont(pageFont());
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setContextMenuPolicy(Qt::NoContextMenu);
    s->setInputMethodHints(Qt::ImhDigitsOnly);
    // The order matters: range and value are rounded to the decimals in force, so with the default
    // 2 a value of 0.126 would become 0.13. The range precedes the value because the default
    // maximum of 99.99 would clamp 500.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setValue(value);
    s->setProperty("unit", unit);
    s->setProperty("title", title);
    return s;
}

std::array<QWidget*, 3> valueRow(QGridLayout* grid, int row, int column, const char* labelName,
                                 const QString& caption, QWidget* field, const char* unitName, const QString& unit)
{
    // The labels become siblings of the field, so it should have its parent before the call.
    QWidget* parent = field->parentWidget();
    QLabel* l = label(parent, labelName, caption);
    QLabel* u = label(parent, unitName, unit);
    grid->addWidget(l, row, column);
    grid->addWidget(field, row, column + 1);
    grid->addWidget(u, row, column + 2);
    return {l, field, u};
}

} // namespace SettingsForm
