/*
 * Applies whole-selection transforms through the select buffer, fits the view, and turns mouse
 * events into a drag. After an edit updateShow refreshes the canvas; mirror and rotate then emit
 * an undo map, while setOffset emits none. A drag runs mousePress, mouseMove, mouseRelease and
 * shares m_bMousePressed and m_ptLastPos: the press picks the object under the pointer, each move
 * passes setOffset the distance since the last point, and the release ends it.
 */
#include "document/facade/editobjectview.h"

#include <QGraphicsScene>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/selectbuffer.h"

// Moving, mirroring and turning the selection as a whole; canvas zoom.
// Sizes, centres and offsets are device mm (origin at the field centre, Y up).

namespace {
constexpr int kCmdObjScale = 4;
constexpr int kCmdObjRotate = 5;
constexpr float kKeepInsideMm = 5.0f; // a refused move would keep less than this inside

QVariantMap rotateMap(float angle, float cx, float cy)
{
    QVariantMap map;
    map.insert(QStringLiteral("CmdType"), kCmdObjRotate);
    map.insert(QStringLiteral("RotateAngle"), angle);
    map.insert(QStringLiteral("RotateCenterX"), cx);
    map.insert(QStringLiteral("RotateCenterY"), cy);
    map.insert(QStringLiteral("RotateOffsetX"), 0.0f);
    map.insert(QStringLiteral("RotateOffsetY"), 0.0f);
    return map;
}
}

void EditObjectView::mirror(int flag)
{
    // Flag 0 negates x and so swaps left and right; any other value negates y and swaps top and
    // bottom.
    const float sx = flag == 0 ? -1.0f : 1.0f;
    const float sy = flag == 0 ? 1.0f : -1.0f;
    m_pDocument->getSelectBuffer()->Scale(0, sx, sy, false, false, nullptr);
    updateShow();
    QVariantMap map;
    map.insert(QStringLiteral("CmdType"), kCmdObjScale);
    map.insert(QStringLiteral("ScaleScaleX"), sx);
    map.insert(QStringLiteral("ScaleScaleY"), sy);
    emit cmdObjSignal(map);
}

void EditObjectView::rotate(float angle)
{
    float cx = 0, cy = 0;
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    // The selection's own centre becomes the pivot. The overload called below checks the numbers
    // and records the undo step.
    sel->GetCenterPos(cx, cy);
    rotate(angle, cx, cy);
}

void EditObjectView::rotate(float angle, float cx, float cy)
{
    if (!acceptsNumbers({angle, cx, cy}))
        return;
    // Rotate() zeroes the pivot it is handed: record the copy.
    float px = cx;
    float py = cy;
    m_pDocument->getSelectBuffer()->Rotate(angle, px, py);
    updateShow();
    // A zero angle changes nothing, so it makes no undo step.
    if (angle != 0)
        emit cmdObjSignal(rotateMap(angle, cx, cy));
}

void EditObjectView::setOffset(float dx, float dy)
{
    if (!acceptsNumbers({dx, dy}))
        return;
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    NM_RECT b;
    sel->GetBoundingBox(b);
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    // The half is cut to whole millimetres: a width of 175 gives 87.
    const int hw = cfg->m_nDevWidth / 2;
    const int hh = cfg->m_nDevHeight / 2;
    const float l = b.fLeft + dx;
    const float r = b.fRight + dx;
    const float t = b.fTop + dy;
    const float bo = b.fBottom + dy;
    // A move that ends wholly inside the field passes at once, so a small object may sit right at
    // the border. One that crosses the border needs 5 mm left inside: with hw = 100, a box from 94
    // to 110 is accepted and one from 96 to 110 is refused. A refused move is dropped whole, not
    // shortened to fit.
    const bool inside = l >= -hw && r <= hw && t <= hh && bo >= -hh;
    if (!inside
        && (l > hw - kKeepInsideMm || r < kKeepInsideMm - hw || t < kKeepInsideMm - hh
            || bo > hh - kKeepInsideMm))
        return;
    sel->Offset(dx, dy);
    updateShow();
}

float EditObjectView::getObjectsWidth()
{
    return m_pDocument->getSelectBuffer()->GetWidth();
}

float EditObjectView::getObjectsHeight()
{
    return m_pDocument->getSelectBuffer()->GetHeight();
}

void EditObjectView::getObjectsPosSize(float& x, float& y, float& w, float& h)
{
    m_pDocument->getSelectBuffer()->GetObjectsPosSize(x, y, w, h);
}

void EditObjectView::updateShow()
{
    // A document without a view still gets its own update below.
    if (MyGraphicsView* view = m_pDocument->getView())
        view->viewport()->update();
    m_pDocument->update();
}

QString EditObjectView::appVersion()
{
    return QString();
}

void EditObjectView::viewToAllObject()
{
    MyGraphicsView* view = m_pDocument->getView();
    // This takes in each item of the scene, selected or not.
    view->fitInView(m_pDocument->getScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    updateShow();
}

void EditObjectView::viewToFile()
{
    // The identity transform shows one scene unit as one pixel, whatever zoom was set before.
    m_pDocument->getView()->resetTransform();
    updateShow();
}

void EditObjectView::viewToSelObject()
{
    fitViewToSelection(m_pDocument);
    updateShow();
}

void EditObjectView::fitViewToSelection(Document* doc)
{
    // The selected items' union in scene units, as the main window's own
    // zoom-to-selection does; nothing selected leaves the zoom alone.
    QRectF box;
    const QList<QGraphicsItem*> items = doc->getScene()->selectedItems();
    for (QGraphicsItem* item : items)
        box = box.united(item->sceneBoundingRect());
    // The union is also empty when the items have no area, and there is then nothing to fit.
    if (!box.isEmpty())
        doc->getView()->fitInView(box, Qt::KeepAspectRatio);
}

void EditObjectView::mousePress(int x, int y)
{
    MyGraphicsView* view = m_pDocument->getView();
    QGraphicsScene* scene = m_pDocument->getScene();
    const QList<QGraphicsItem*> items = scene->selectedItems();
    m_pCurObj = items.isEmpty() ? nullptr : dynamic_cast<CObjBase*>(items.first());
    if (m_pCurObj)
        m_fCurObjWidth = float(m_pCurObj->boundingRect().width());
    m_bMousePressed = true;
    m_ptLastPos = view->mapToScene(QPoint(x, y));
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    sel->Clear();
    // The view's transform is needed to hit items that ignore zooming. Empty canvas, or an item
    // that is no CObjBase, adds nothing to the buffer just cleared.
    if (QGraphicsItem* it = scene->itemAt(m_ptLastPos, view->transform())) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(it)) {
            sel->Append(obj);
            m_ptItemPos = it->pos();
        }
    }
    updateShow();
}

void EditObjectView::mouseMove(int x, int y)
{
    const QPointF p = m_pDocument->getView()->mapToScene(QPoint(x, y));
    if (!m_bMousePressed)
        return;
    if (!m_pDocument->getScene()->selectedItems().isEmpty()) {
        // The ratios are scene units per millimetre: at a ratio of 2, a pointer 10 units further
        // down gives a dy of -5 mm.
        const GlobalCfg* cfg = GlobalCfg::getInstance();
        // Scene Y runs down, device Y up.
        setOffset(float((p.x() - m_ptLastPos.x()) / cfg->m_fDev2ScreenRealRatioX),
                  float(-(p.y() - m_ptLastPos.y()) / cfg->m_fDev2ScreenRealRatioY));
        // The point advances even if setOffset refused the move, so a refused distance is lost and
        // not added to the next one.
        m_ptLastPos = p;
    }
    updateShow();
}

void EditObjectView::mouseRelease()
{
    m_bMousePressed = false;
}
