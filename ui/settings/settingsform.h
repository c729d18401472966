#pragma once

#include <QString>

class EditObjectView;
class ParamManage;
class QDoubleSpinBox;
class QFont;
class QLabel;
class QWidget;

// What the settings pages' forms share: the value fields (no arrow buttons,
// no context menu, digits-only input hint), labels in the pages' font, and
// the engine objects the application publishes.
namespace SettingsForm {

QFont pageFont(int points = 16, bool bold = false);
QLabel* label(QWidget* parent, const char* name, const QString& text, int points = 16, bool bold = false);
// A number field with its range, decimals and value; "unit" and "title" are
// carried as dynamic properties for the style sheet.
QDoubleSpinBox* number(QWidget* parent, const char* name, double min, double max, int decimals, double value,
                       const QString& unit = QString(), const QString& title = QString());

EditObjectView* facade();
ParamManage* store();

} // namespace SettingsForm
