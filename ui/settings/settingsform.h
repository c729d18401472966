#pragma once

#include <QString>

#include <array>

class QDoubleSpinBox;
class QFont;
class QGridLayout;
class QLabel;
class QWidget;

// What the settings pages' forms share: the value fields (no arrow buttons,
// no context menu, digits-only input hint) and labels in the pages' font.
namespace SettingsForm {

QFont pageFont(int points = 16, bool bold = false);
QLabel* label(QWidget* parent, const char* name, const QString& text, int points = 16, bool bold = false);
// A number field with its range, decimals and value; "unit" and "title" are
// carried as dynamic properties for the style sheet.
QDoubleSpinBox* number(QWidget* parent, const char* name, double min, double max, int decimals, double value,
                       const QString& unit = QString(), const QString& title = QString());

// A caption, the field and its unit label in three cells of a grid row from
// column `column`; the three widgets, in that order.
std::array<QWidget*, 3> valueRow(QGridLayout* grid, int row, int column, const char* labelName,
                                 const QString& caption, QWidget* field, const char* unitName, const QString& unit);

} // namespace SettingsForm
