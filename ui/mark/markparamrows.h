#pragma once

class QDoubleSpinBox;

// The laser-parameter editors of the pen table, the advanced mark-parameter
// dialog and the template manager: digits-only spin boxes in the key's own
// unit (per cent, kHz, mm/s, ns, µs, counts), no conversion.
namespace MarkParamRows {

// The value the editor shows for a stored value: clamped to its range and
// rounded to its decimals, as QDoubleSpinBox::setValue does.
double shownValue(const QDoubleSpinBox* editor, double stored);

} // namespace MarkParamRows
