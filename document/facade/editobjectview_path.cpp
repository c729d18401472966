/*
 * Builds a vector object from points given one at a time, and reads or replaces the text of the
 * first selected object. A path starts with clearPath, grows through pathMoveTo and pathLineTo,
 * and becomes an object in createPath, which leaves m_path filled; without another clearPath the
 * next object would contain the old lines too. The methods that take a document or a path do the
 * work, and the short ones above them supply the facade's own state and repaint.
 */
#include "editobjectview.h"

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

void EditObjectView::clearPath()
{
    m_path = QPainterPath();
}

void EditObjectView::pathMoveTo(float x, float y)
{
    if (!acceptsNumbers({x, y}))
        return;
    m_path.moveTo(pathPointToDevice(x, y));
}

void EditObjectView::pathLineTo(float x, float y)
{
    // A refused point adds nothing, and the path collected so far stays as it was.
    if (!acceptsNumbers({x, y}))
        return;
    m_path.lineTo(pathPointToDevice(x, y));
}

QVariantMap EditObjectView::getPathBoxRect()
{
    return pathBoxRectOf(m_path);
}

void EditObjectView::createPath()
{
    // The rectangle is a square with a fifth of the field width as its side: 22 for a field 110
    // wide.
    addPathObject(m_pDocument, m_path, GlobalCfg::getInstance()->m_nDevWidth * 0.2);
    repaint();
}

QString EditObjectView::getSelObjText()
{
    return selObjTextOf(m_pDocument);
}

void EditObjectView::setSelObjText(QString text)
{
    setSelObjTextOf(m_pDocument, text);
    repaint();
}

// ---- shared with FileView ---------------------------------------------------

QPointF EditObjectView::pathPointToDevice(float x, float y)
{
    // Scene (real) units of the field: origin top-left, Y down.
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    // The result is measured from the centre of the field with Y up. For a 100 by 100 field and
    // both ratios 2, (0, 0) becomes (-50, 50) and (20, 30) becomes (-40, 35). Neither ratio may be
    // zero.
    return QPointF(x / cfg->m_fDev2ScreenRealRatioX - cfg->m_nDevWidth * 0.5,
                   cfg->m_nDevHeight * 0.5 - y / cfg->m_fDev2ScreenRealRatioY);
}

QVariantMap EditObjectView::pathBoxRectOf(const QPainterPath& path)
{
    // With Y up, the box's y is its lowest edge, not its top. An empty path gives four zeros.
    const QRectF box = path.boundingRect();
    QVariantMap map;
    map[QStringLiteral("x")] = box.x();
    map[QStringLiteral("y")] = box.y();
    map[QStringLiteral("width")] = box.width();
    map[QStringLiteral("height")] = box.height();
    return map;
}

CObjVector* EditObjectView::addPathObject(Document* doc, const QPainterPath& path, const QVariant& rectSize)
{
    CObjVector* obj = doc->createObjVector();
    if (!obj)
        return nullptr;
    QVariantMap map;
    map[ObjKey::FillMode] = 1;
    map[ObjKey::FillType] = 1;
    map[KindKey::VectorRectX] = 0;
    map[KindKey::VectorRectY] = 0;
    map[KindKey::VectorRectWidth] = rectSize;
    map[KindKey::VectorRectHeight] = rectSize;
    obj->setProperty(map, true);

    // Every line element is drawn from the last move-to point.
    QPointF start;
    // Moving to (0, 0) and then adding lines to (10, 0) and (10, 10) gives two segments that both
    // begin at (0, 0). A connected outline therefore needs a move-to before each segment. Curve
    // elements are skipped.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            start = QPointF(e.x, e.y);
        else if (e.isLineTo())
            obj->AppendLine(float(start.x()), float(start.y()), float(e.x), float(e.y));
    }
    doc->addObjItem(obj);
    return obj;
}

QString EditObjectView::selObjTextOf(Document* doc)
{
    SelectBuffer* sb = doc->getSelectBuffer();
    if (sb->GetCount() == 0)
        return QString();
    CObjBase* first = sb->GetObjectPtr(1);
    // The cast alone is not enough: an object of a class derived from CObjText but with another
    // type must not be handled as plain text.
    if (auto* text = qobject_cast<CObjText*>(first); text && first->getType() == CObjBase::TYPE_TEXT)
        return text->getText();
    if (auto* code = qobject_cast<CObjBarCode*>(first))
        return code->getText();
    return QString();
}

void EditObjectView::setSelObjTextOf(Document* doc, const QString& text)
{
    SelectBuffer* sb = doc->getSelectBuffer();
    if (sb->GetCount() == 0)
        return;
    CObjBase* first = sb->GetObjectPtr(1);
    auto* textObj = qobject_cast<CObjText*>(first);
    if (textObj && first->getType() == CObjBase::TYPE_TEXT) {
        // New text changes the size of the selection, so its centre is noted and restored. If it
        // goes from (10, 5) to (14, 5), the selection is moved by (-4, 0). Fitting comes last
        // because it may move the centre again.
        float cx = 0;
        float cy = 0;
        sb->GetCenterPos(cx, cy);
        textObj->setText(text, true);
        float nx = 0;
        float ny = 0;
        sb->GetCenterPos(nx, ny);
        sb->Offset(cx - nx, cy - ny);
        fitSelectionToField(sb);
    } else if (auto* code = qobject_cast<CObjBarCode*>(first)) {
        code->setText(text);
    }
}

void EditObjectView::fitSelectionToField(SelectBuffer* sb)
{
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const int W = cfg->m_nDevWidth;
    const int H = cfg->m_nDevHeight;
    // Keep the text inside the field: shrink it, then pull it left.
    const float width = sb->GetWidth();
    // One factor serves both axes, which keeps the proportions: width 150 in a field of 100 gives
    // k = 0.67.
    if (width > W) {
        const float k = W / width;
        sb->Scale(0, k, k, false, false, nullptr);
    }
    // Read after the width step, so that a selection already shrunk enough is not shrunk twice.
    const float height = sb->GetHeight();
    if (height > H) {
        const float k = H / height;
        sb->Scale(0, k, k, false, false, nullptr);
    }
    NM_RECT box;
    sb->GetBoundingBox(box);
    // Coordinates are centred, so the right edge of the field lies at half its width. With a limit
    // of 50 and a box ending at 58, the selection moves by -8.
    const int rightLimit = W / 2;
    if (box.fRight > rightLimit)
        sb->Offset(rightLimit - box.fRight, 0);
}
