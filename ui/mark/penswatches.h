#pragma once

class QComboBox;

// The pen combo's 8 items "1" to "8", each with its pen colour's swatch
// (":/images/edit/markParamColor<n>.png", 128 x 64, shown at 64 x 32).
namespace PenSwatches {
void fill(QComboBox* combo);
}
