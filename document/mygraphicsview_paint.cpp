#include "document/mygraphicsview.h"

#include <QPainter>

#include <algorithm>
#include <functional>

#include "app/services/globalcfg.h"
#include "document/document.h"
#include "document/gridtool.h"
#include "objects/cobj3d.h"
#include "objects/cobjbase.h"
#include "objects/itempaintcache.h"

namespace {
constexpr int kGridAlpha = 120;
constexpr int kGridAlphaOverVideo = 50;
constexpr int kMinFrameExtra = 8; // scene units added to the handle size
}

const QImage& MyGraphicsView::handlePicture(HandlePicture which)
{
    // Decoded once, with the first view: every paint with a selection draws
    // four of them.
    static const QImage pictures[PictureCount] = {
        QImage(QStringLiteral(":/images/images/edit_del.png")),
        QImage(QStringLiteral(":/images/images/edit_rotate.png")),
        QImage(QStringLiteral(":/images/images/edit_lock.png")),
        QImage(QStringLiteral(":/images/images/edit_unlock.png")),
        QImage(QStringLiteral(":/images/images/edit_move.png")),
    };
    return pictures[which];
}

void MyGraphicsView::handleRects(const QRectF& frame, qreal m11, QRectF& del, QRectF& rot,
                                 QRectF& lock, QRectF& resize)
{
    // Handle size is meant in screen pixels: E scene units at this zoom.
    const int e = m11 != 0 ? int(GlobalCfg::getInstance()->m_nHandleSize / m11) : 0;
    const int f = e / 2;
    const qreal x = frame.x();
    const qreal y = frame.y();
    const qreal w = frame.width();
    const qreal h = frame.height();
    del = QRectF(x - f, y - f, e, e);
    rot = QRectF(x + w - f, y - f, e, e);
    lock = QRectF(x - f, y + h - f, e, e);
    resize = QRectF(x + w - f, y + h - f, e, e);
}

QRectF MyGraphicsView::selectionFrame(const QList<QGraphicsItem*>& items)
{
    QRectF r;
    for (QGraphicsItem* it : items)
        r |= it->sceneBoundingRect();
    return frameAround(r);
}

QRectF MyGraphicsView::frameAround(QRectF r)
{
    r.adjust(-1, -1, 1, 1);
    // Minimum size in scene units, no zoom conversion.
    const double m = GlobalCfg::getInstance()->m_nHandleSize + kMinFrameExtra;
    if (r.width() < m) {
        const int g = int((m - r.width()) / 2);
        r.adjust(-g, 0, g, 0);
    }
    if (r.height() < m) {
        const int g = int((m - r.height()) / 2);
        r.adjust(0, -g, 0, g);
    }
    return r;
}

void MyGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The painter is set up as for the items that follow.
    ItemPaintCache::prepareFresh(painter, m_pScene, rect);
    QGraphicsView::drawBackground(painter, rect);
    int alpha = kGridAlpha;
    if (m_bShowVideo && !m_imgVideo.isNull()) {
        painter->drawImage(QRectF(0, 0, m_fRealWidth, m_fRealHeight), m_imgVideo);
        alpha = kGridAlphaOverVideo;
    }
    if (m_bShowRuler && m_pGridTool && m_pScene) {
        const QRectF sr = m_pScene->sceneRect();
        const int l = qRound(sr.left());
        const int t = qRound(sr.top());
        const int r = qRound(sr.right()) - 1;
        const int b = qRound(sr.bottom()) - 1;
        m_pGridTool->paintGrid(painter, QRect(QPoint(l, t), QPoint(r, b)), alpha);
    }
    if (!m_bPreview) {
        // The view does not save the painter around the background either.
        const QPen oldPen = painter->pen();
        const QBrush oldBrush = painter->brush();
        QPen pen(Qt::blue, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(0, 0, m_fRealWidth, m_fRealHeight));
        painter->setPen(oldPen);
        painter->setBrush(oldBrush);
    }
}

void MyGraphicsView::sortSelected()
{
    if (m_bSelectedSorted)
        return;
    // In memory order rather than the scene's hash order: the loops over
    // them then mostly find the next item in the cache.
    std::sort(m_listSelected.begin(), m_listSelected.end(), std::less<QGraphicsItem*>());
    m_bSelectedSorted = true;
}

void MyGraphicsView::drawForeground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    if (m_bPreview)
        return;
    m_bShowDelHandle = m_bShowRotateHandle = m_bShowLockHandle = m_bShowResizeHandle = false;
    if (m_bSelectedStale) {
        // The document answered the same signal first (it connected before
        // making this view).
        if (m_pDocument)
            m_listSelected = m_pDocument->sceneSelection();
        else
            m_listSelected = m_pScene ? m_pScene->selectedItems() : QList<QGraphicsItem*>();
        m_bSelectedSorted = false;
        m_bSelectedHas3D = false;
        // Looking at each of many selected items costs more than the rest
        // of the frame; without a model anywhere there is nothing to find.
        if (CObj3D::liveCount() > 0) {
            sortSelected();
            for (QGraphicsItem* it : qAsConst(m_listSelected)) {
                CObjBase* obj = dynamic_cast<CObjBase*>(it);
                if (obj && obj->getType() == CObjBase::TYPE_3D)
                    m_bSelectedHas3D = true;
            }
        }
        m_bSelectedStale = false;
    }
    const QList<QGraphicsItem*>& items = m_listSelected;
    if (items.isEmpty()) {
        if (m_bSelFrameShown) {
            viewport()->update();
            m_bSelFrameShown = false;
        }
        return;
    }
    m_bSelFrameShown = true;
    // The items have just been painted: where that was all of the selection,
    // their union is at hand, else each selected item is asked again.
    QRectF painted;
    int paintedCount = 0;
    if (ItemPaintCache::paintedSelection(painted, paintedCount) && paintedCount == items.size()) {
        m_rectSelFrame = frameAround(painted);
    } else {
        sortSelected();
        m_rectSelFrame = selectionFrame(items);
    }
    if (m_nDragType == DragRotate && m_dLastAngle > 0)
        return;

    painter->save();
    painter->setPen(QPen(Qt::red, 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_rectSelFrame);

    QRectF del, rot, lock, resize;
    handleRects(m_rectSelFrame, painter->transform().m11(), del, rot, lock, resize);
    auto drawHandle = [painter](const QRectF& r, HandlePicture which) {
        const QImage& img = handlePicture(which);
        painter->drawImage(r, img, QRectF(img.rect()));
    };
    drawHandle(del, PictureDel);
    m_bShowDelHandle = true;
    if (!m_bSelectedHas3D) {
        drawHandle(rot, PictureRotate);
        m_bShowRotateHandle = true;
        drawHandle(lock, lockOn() ? PictureLock : PictureUnlock);
        m_bShowLockHandle = true;
        drawHandle(resize, PictureMove);
        m_bShowResizeHandle = true;
    }
    painter->restore();
}
