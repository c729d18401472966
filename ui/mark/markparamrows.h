#pragma once

#include <QList>
#include <QString>

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

// The laser-parameter editors shared by the pen table, the advanced
// mark-parameter dialog and the template manager: one caption and one
// digits-only spin box per row, in the key's own unit (per cent, kHz, mm/s,
// ns, µs, counts), no conversion.
namespace MarkParamRows {

struct Row {
    const char* caption;     // source text, translated in the dialog's context
    const char* labelName;   // object name of the caption label
    const char* editorName;  // object name of the editor
    const char* key;         // pen-map, template or settings key; null: no key
    const char* unit;        // "unit" property; null: not set
    double minimum;
    double maximum;
    const char* title;       // "title" property, translated in the dialog's context
    int decimals;
};

// A spin box without step buttons or context menu that takes digits only
// and carries the style-sheet selector "type" = "markParamWidth".
QDoubleSpinBox* makeEditor(QWidget* parent, const QString& objectName, double minimum, double maximum, int decimals);

// Builds one caption and one editor per row into the grid (column 0 and 1,
// from gridRow on) in the given translation context; returns the editors in
// row order. Fonts: "微软雅黑" 16 pt, editors at least 40 px high.
QList<QDoubleSpinBox*> build(const char* context, const QList<Row>& rows, QWidget* parent, QGridLayout* grid,
                             int gridRow, QList<QLabel*>* labels = nullptr);

// The value the editor shows for a stored value: clamped to its range and
// rounded to its decimals, as QDoubleSpinBox::setValue does.
double shownValue(const QDoubleSpinBox* editor, double stored);

// A title bar as the style sheet draws it (frame and label "type" = "top")
// with the centred title; the label is named labelName.
QFrame* titleBar(const QString& title, QWidget* parent, const char* labelName);

// The program's font for these dialogs.
QString fontFamily();

} // namespace MarkParamRows
