#pragma once

#include <QString>
#include <QVariantMap>

class EditObjectView;

// Objects of the marking road's end-to-end tests, made through the facade as
// the windows make them: hatched so that the burn covers their areas.
namespace MarkDocument {

// Fill mode 3, 0.05 mm lines at 0 degrees, fill type 1.
QVariantMap hatch();
// A 12 mm high text in the test font, centred at (x, y) mm.
void addHatchedText(EditObjectView* view, const QString& text, float x, float y);
// A bar code of the text, centred at (x, y) mm.
void addHatchedBarcode(EditObjectView* view, const QString& text, float x, float y);

} // namespace MarkDocument
