/*
 * Puts hatched text and bar codes into a document through the view. Each helper creates its object
 * first and then sets properties and position with calls that name no object, so the create call
 * has to stay ahead of them.
 */
#include "jobs_markdocument.h"

#include "common/objects_testfont.h"
#include "document/facade/editobjectview.h"

namespace MarkDocument {

QVariantMap hatch()
{
    return {{QStringLiteral("FillMode"), 3}, {QStringLiteral("FillSpace"), 0.05}, {QStringLiteral("FillAngle"), 0},
            {QStringLiteral("FillType"), 1}};
}

void addHatchedText(EditObjectView* view, const QString& text, float x, float y)
{
    const QString family = registerTestFont();
    view->createText(text);
    QVariantMap map = view->getTextPropery();
    // With no test font registered, the family that getTextPropery returned stays in the map.
    if (!family.isEmpty())
        map.insert(QStringLiteral("TextFontName"), family);
    map.insert(QStringLiteral("TextFontHeight"), 12.0);
    view->setTextPropery(map);
    view->setFillPropery(hatch());
    view->setObjectsPos(x, y);
}

void addHatchedBarcode(EditObjectView* view, const QString& text, float x, float y)
{
    view->createBarcode(text);
    view->setFillPropery(hatch());
    view->setObjectsPos(x, y);
}

} // namespace MarkDocument
