/*
 * Turns mouse input on the canvas into panning, clicks on the selection frame's handles, rotate
 * and resize drags, and plain object moves. A press picks the action and stores its starting state
 * in members, moves work from that state, and the release records the edit and resets it. Handles
 * respond only in rubber-band mode; the middle button pans by switching to hand-drag mode until it
 * is released.
 */
#include "document/canvas/mygraphicsview.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>

#include "document/canvas/qtrulebar.h"
#include "objects/selectbuffer.h"

namespace {
constexpr int kRotateCursorSize = 24; // pixels
constexpr double kMoveEpsilonMm = 1e-5;
}

void MyGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() & Qt::MiddleButton) {
        m_bMiddlePan = true;
        // The release puts this mode back, so a pan started in rubber-band mode returns to it.
        m_nSavedDragMode = dragMode();
        setDragMode(QGraphicsView::ScrollHandDrag);
        // Viewport pixels here, while a left press stores scene coordinates in the same member.
        m_ptPress = QPointF(event->pos());
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (dragMode() != QGraphicsView::RubberBandDrag) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressed = true;
        m_ptPress = mapToScene(event->pos());
        QRectF del, rot, lock, resize;
        // The handles are hit-tested in scene coordinates, like m_ptPress. Where they overlap, the
        // order is delete, rotate, lock, resize.
        handleRects(m_rectSelFrame, transform().m11(), del, rot, lock, resize);
        m_nDragType = DragNone;
        if (m_bShowDelHandle && del.contains(m_ptPress)) {
            deleteSelection();
            return;
        }
        if (m_bShowRotateHandle && rot.contains(m_ptPress)) {
            m_nDragType = DragRotate;
            // The first move then applies the whole angle turned since the press.
            m_dLastAngle = 0;
            if (SelectBuffer* sel = docSelect())
                sel->GetCenterPos(m_fRotateCenterX, m_fRotateCenterY);
        } else if (m_bShowLockHandle && lock.contains(m_ptPress)) {
            toggleLock();
            viewport()->update();
            return;
        } else if (m_bShowResizeHandle && resize.contains(m_ptPress)) {
            m_nDragType = DragResize;
        }
    }
    // The scene gets the press first because it may change the selection; the snapshot of objects
    // and centre must describe the selection that a move would drag.
    if (m_nDragType == DragNone) {
        QGraphicsView::mousePressEvent(event);
        if (event->button() == Qt::LeftButton) {
            SelectBuffer* sel = docSelect();
            if (sel && sel->GetCount() > 0) {
                m_pPressSelect->m_listObject = sel->m_listObject;
                float cx = 0, cy = 0;
                sel->GetCenterPos(cx, cy);
                m_ptPressCenter = QPointF(cx, cy);
            } else {
                m_pPressSelect->m_listObject.clear();
            }
        }
        return;
    }
    // Handle drag: the scene does not see the press.
    m_rectPressFrame = m_rectSelFrame;
    // Geometry is taken now, before the first move of the drag changes the selection.
    if (SelectBuffer* sel = docSelect()) {
        NM_RECT box;
        sel->GetBoundingBox(box);
        m_ptPressBoxPos = QPointF(box.fLeft, box.fTop);
        m_sizePressBox = QSizeF(box.fRight - box.fLeft, box.fBottom - box.fTop);
        float rx = 0, ry = 0;
        sel->GetReferencePoint(rx, ry, 1);
        m_ptPressRef = QPointF(rx, ry);
        m_sizePressSel = QSizeF(sel->GetWidth(), sel->GetHeight());
    }
}

void MyGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    const QGraphicsView::DragMode mode = dragMode();
    if (mode == QGraphicsView::RubberBandDrag) {
        if (m_bLeftPressed) {
            // Without a handle drag or a selected item the base class gets the move, for item
            // dragging or the rubber band.
            if (m_nDragType == DragNone || !m_pScene || m_pScene->selectedItems().isEmpty()) {
                QGraphicsView::mouseMoveEvent(event);
                return;
            }
            moveHandleDrag(mapToScene(event->pos()));
            return;
        }
        if (m_bSelFrameShown)
            hoverCursor(mapToScene(event->pos()));
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (mode == QGraphicsView::ScrollHandDrag) {
        const QPoint pos = event->pos();
        if (m_bMiddlePan) {
            // The content follows the pointer: going from x 100 to 110 gives dx 10 and lowers the
            // scroll value by 10. A right-to-left layout mirrors the horizontal bar, hence the
            // other sign.
            const int dx = pos.x() - qRound(m_ptPress.x());
            const int dy = qRound(m_ptPress.y()) - pos.y();
            QScrollBar* hb = horizontalScrollBar();
            hb->setValue(hb->value() + (isRightToLeft() ? dx : -dx));
            QScrollBar* vb = verticalScrollBar();
            vb->setValue(vb->value() + dy);
            // Each move scrolls only by the step since the previous one, so the start point has to
            // advance.
            m_ptPress = QPointF(pos);
        }
        m_pHRuleBar->updatePosition(pos);
        m_pVRuleBar->updatePosition(pos);
    }
    QGraphicsView::mouseMoveEvent(event);
}

void MyGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() & Qt::MiddleButton) {
        m_bMiddlePan = false;
        setDragMode(QGraphicsView::DragMode(m_nSavedDragMode));
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (dragMode() != QGraphicsView::RubberBandDrag) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_bLeftPressed = false;
    // The type and angle are reset after finishHandleDrag, which can therefore still read them.
    if (m_nDragType != DragNone) {
        // The drag's edits were applied move by move; the whole drag is one
        // undo step, recorded here.
        finishHandleDrag();
        m_nDragType = DragNone;
        m_dLastAngle = 0;
        setCursor(Qt::ArrowCursor);
        viewport()->update();
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // The scene completes its own handling before the selection and its centre are read below.
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    SelectBuffer* sel = docSelect();
    // A move is reported only if the selection holds the same objects in the same order as at the
    // press; centres of different selections cannot be compared. Object indexes run from 1 to the
    // count.
    if (!sel || sel->GetCount() == 0 || sel->GetCount() != m_pPressSelect->GetCount())
        return;
    for (int i = 1; i <= sel->GetCount(); ++i) {
        if (sel->GetObjectPtr(i) != m_pPressSelect->GetObjectPtr(i))
            return;
    }
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    // A click that leaves the centre in place emits nothing. A centre going from (10, 20) to
    // (10.5, 20) differs by 0.5 and is reported as one move.
    if (std::abs(cx - m_ptPressCenter.x()) > kMoveEpsilonMm
        || std::abs(cy - m_ptPressCenter.y()) > kMoveEpsilonMm) {
        QVariantMap map;
        map.insert(QStringLiteral("CmdType"), 3); // OBJ_MOVE
        map.insert(QStringLiteral("MoveOldPos"), m_ptPressCenter);
        map.insert(QStringLiteral("MoveNewPos"), QPointF(cx, cy));
        m_ptPressCenter = QPointF(cx, cy);
        emit cmdObjSignal(map);
    }
}

// Applies one step of a rotate or resize drag. Both measure from the frame saved at the press, so
// changes to the live frame do not shift the reference.
void MyGraphicsView::moveHandleDrag(const QPointF& p)
{
    if (m_nDragType == DragRotate) {
        const QPointF o = m_rectPressFrame.center();
        // Clockwise turn on screen from the press direction, [0, 360).
        const double a = QLineF(o, p).angleTo(QLineF(o, m_ptPress));
        rotateSelection(float(a - m_dLastAngle));
        m_dLastAngle = a;
        return;
    }
    if (!m_pEditObject || !m_pHost)
        return;
    const double x0 = m_rectPressFrame.x();
    const double y0 = m_rectPressFrame.y();
    // The top-left corner stays fixed and the size never reaches zero or flips: with x0 at 100, a
    // pointer at 80 counts as 101, a width of one scene unit.
    const double nx = p.x() > x0 ? p.x() : x0 + 1;
    const double ny = p.y() > y0 ? p.y() : y0 + 1;
    const float w = float((nx - x0) * real2DevX());
    const float h = float((ny - y0) * real2DevY());
    if (lockOn()) {
        SelectBuffer* sel = docSelect();
        const float cw = sel ? sel->GetWidth() : 0;
        const float ch = sel ? sel->GetHeight() : 0;
        // The last argument tells whether width changed more than height, sign included. From 40 x
        // 20, a request for 50 x 25 compares 10 > 5 and passes true.
        resizeSelection(w, h, true, w - cw > h - ch);
    } else {
        resizeSelection(w, h, false, false);
    }
}

void MyGraphicsView::hoverCursor(const QPointF& p)
{
    QRectF del, rot, lock, resize;
    handleRects(m_rectSelFrame, transform().m11(), del, rot, lock, resize);
    // Over the delete and lock handles the cursor stays as it was.
    if ((m_bShowDelHandle && del.contains(p)) || (m_bShowLockHandle && lock.contains(p)))
        return;
    if (m_bShowRotateHandle && rot.contains(p)) {
        const QPixmap pm = QPixmap(QStringLiteral(":/images/images/arrow-top-right-rotate.png"))
                               .scaled(kRotateCursorSize, kRotateCursorSize, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
        // The hot spot is the middle of the scaled pixmap, whose sides may differ because the
        // aspect ratio is kept.
        setCursor(QCursor(pm, pm.width() / 2, pm.height() / 2));
    } else if (m_bShowResizeHandle && resize.contains(p)) {
        setCursor(Qt::SizeFDiagCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}
