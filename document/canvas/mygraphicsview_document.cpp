/*
 * Applies handle drags to the document's selection buffer and sends one command map per finished
 * drag. Rotating and resizing change the objects at once and repaint, so finishHandleDrag() only
 * describes the total change, measured against the size and reference point kept from the press.
 * The lock state lives in the position window's button, not in the view.
 */
#include "document/canvas/mygraphicsview.h"

#include <QAbstractButton>

#include "app/services/globalcfg.h"
#include "document/canvas/canvashost.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/selectbuffer.h"

// Document and facade side of the canvas gestures. Sizes are device mm.

namespace {
constexpr int kCmdObjScale = 4;
constexpr int kCmdObjRotate = 5;
constexpr int kRefTopLeft = 1;
}

// QObject and CanvasHost are unrelated types, so the cast needs the object's runtime type; a null
// parent, or one that is no host, gives null.
CanvasHost* MyGraphicsView::hostOf(QObject* sceneParent)
{
    return dynamic_cast<CanvasHost*>(sceneParent);
}

SelectBuffer* MyGraphicsView::docSelect() const
{
    return m_pHost ? m_pHost->getSelectBuffer() : nullptr;
}

void MyGraphicsView::repaintDocument()
{
    viewport()->update();
    if (m_pHost)
        m_pHost->repaintHost();
}

QAbstractButton* MyGraphicsView::lockButton() const
{
    if (!m_pPositionWnd)
        return nullptr;
    // The position window is a plain QWidget subclass of the main window's
    // layer; the canvas reaches its lock button by object name.
    QObject* wnd = reinterpret_cast<QObject*>(m_pPositionWnd);
    return wnd->findChild<QAbstractButton*>(QStringLiteral("btnLock"));
}

bool MyGraphicsView::lockOn() const
{
    // No position window counts as locked, as the lock image shows.
    if (!m_pPositionWnd)
        return true;
    QAbstractButton* btn = lockButton();
    // A window without the button counts as locked too.
    return !btn || btn->isChecked();
}

void MyGraphicsView::toggleLock()
{
    if (QAbstractButton* btn = lockButton())
        btn->setChecked(!btn->isChecked());
}

void MyGraphicsView::rotateSelection(float angle)
{
    if (!m_pEditObject || !m_pHost || angle == 0)
        return;
    SelectBuffer* sel = docSelect();
    // Rotate() zeroes the pivot it is given.
    float cx = m_fRotateCenterX;
    // The copies take the zeroing; the members keep the pivot for the next step and for the map at
    // release.
    float cy = m_fRotateCenterY;
    sel->Rotate(angle, cx, cy);
    repaintDocument();
}

void MyGraphicsView::resizeSelection(float w, float h, bool keepRatio, bool widthLeads)
{
    SelectBuffer* sel = docSelect();
    if (!sel)
        return;
    const float cw = sel->GetWidth();
    const float ch = sel->GetHeight();
    if (!keepRatio) {
        sel->SetWH(w, h, kRefTopLeft);
        // The same objects stay selected; the signal makes listeners refresh, among them this
        // view's cached selection.
        emit m_pScene->selectionChanged();
    } else if (widthLeads) {
        if (cw == 0)
            return;
        // With the ratio kept, 40 x 20 mm set to width 60 gets height 20 * (60 / 40) = 30. A flat
        // selection has no ratio, so only its width is set.
        if (ch != 0) {
            sel->SetWH(w, ch * (w / cw), kRefTopLeft);
            emit m_pScene->selectionChanged();
        } else {
            sel->SetWidth(w, kRefTopLeft);
        }
    } else {
        if (ch == 0)
            return;
        // The same with height leading: 40 x 20 mm set to height 10 gets width 20.
        if (cw != 0) {
            sel->SetWH(cw * (h / ch), h, kRefTopLeft);
            emit m_pScene->selectionChanged();
        } else {
            sel->SetHeight(h, kRefTopLeft);
        }
    }
    repaintDocument();
}

void MyGraphicsView::finishHandleDrag()
{
    SelectBuffer* sel = docSelect();
    if (!sel || !m_pEditObject)
        return;
    QVariantMap map;
    if (m_nDragType == DragRotate) {
        // A drag that ends without a turn sends no map.
        if (m_dLastAngle == 0)
            return;
        map.insert(QStringLiteral("CmdType"), kCmdObjRotate);
        map.insert(QStringLiteral("RotateAngle"), float(m_dLastAngle));
        map.insert(QStringLiteral("RotateCenterX"), m_fRotateCenterX);
        map.insert(QStringLiteral("RotateCenterY"), m_fRotateCenterY);
        map.insert(QStringLiteral("RotateOffsetX"), 0.0f);
        map.insert(QStringLiteral("RotateOffsetY"), 0.0f);
    } else {
        const float w0 = float(m_sizePressSel.width());
        const float h0 = float(m_sizePressSel.height());
        // Factors run from press to release: 40 mm grown to 60 gives 1.5. A side that was 0 at the
        // press keeps factor 1, which avoids dividing by zero.
        const float sx = w0 != 0 ? sel->GetWidth() / w0 : 1.0f;
        const float sy = h0 != 0 ? sel->GetHeight() / h0 : 1.0f;
        if (sx == 1.0f && sy == 1.0f)
            return;
        map.insert(QStringLiteral("CmdType"), kCmdObjScale);
        map.insert(QStringLiteral("ScaleScaleX"), sx);
        map.insert(QStringLiteral("ScaleScaleY"), sy);
        map.insert(QStringLiteral("ScaleRefX"), float(m_ptPressRef.x()));
        map.insert(QStringLiteral("ScaleRefY"), float(m_ptPressRef.y()));
    }
    emit cmdObjSignal(map);
}

float MyGraphicsView::real2DevX() const
{
    // The configured ratio runs the other way, so it is inverted: 4 becomes 0.25.
    return m_pHost ? m_pHost->GetScreenReal2DevRatioX()
                       : 1.0f / GlobalCfg::getInstance()->m_fDev2ScreenRealRatioX;
}

float MyGraphicsView::real2DevY() const
{
    return m_pHost ? m_pHost->GetScreenReal2DevRatioY()
                       : 1.0f / GlobalCfg::getInstance()->m_fDev2ScreenRealRatioY;
}
