#include "ui/mark/markparamrows.h"

#include <QDoubleSpinBox>
#include <QString>

namespace MarkParamRows {

double shownValue(const QDoubleSpinBox* editor, double stored)
{
    // QDoubleSpinBox rounds through its decimal text the same way.
    const double rounded = QString::number(stored, 'f', editor->decimals()).toDouble();
    return qBound(editor->minimum(), rounded, editor->maximum());
}

} // namespace MarkParamRows
