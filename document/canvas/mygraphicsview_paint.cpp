#include "document/canvas/mygraphicsview.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <functional>

#include "app/services/globalcfg.h"
#include "document/canvas/canvashost.h"
#include "document/canvas/gridtool.h"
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
        if (m_pHost)
            m_listSelected = m_pHost->sceneSelection();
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

namespace {
// Items ahead of the one drawn whose data is asked for from memory.
constexpr size_t kFetchAhead = 2;
constexpr int kItemDataLines = 6; // Qt's data of an item, 64-byte lines
// What QGraphicsView::paintEvent widens each item's device rectangle by
// for antialiasing (without DontAdjustForAntialiasing) before it tests
// it against the exposed region.
constexpr int kExposeAdjust = 2;

// The flags under which an item paints other than as its paint() alone.
constexpr QGraphicsItem::GraphicsItemFlags kNotPlainFlags =
    QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape
    | QGraphicsItem::ItemContainsChildrenInShape | QGraphicsItem::ItemIgnoresTransformations
    | QGraphicsItem::ItemHasNoContents | QGraphicsItem::ItemUsesExtendedStyleOption
    | QGraphicsItem::ItemStacksBehindParent;

// An item the scene paints by setting the painter's transform and opacity
// and calling its paint() with a plain style option, nothing else.
bool paintsPlain(const QGraphicsItem* item)
{
    return !item->parentItem() && item->childItems().isEmpty() && !(item->flags() & kNotPlainFlags)
           && !item->graphicsEffect() && item->cacheMode() == QGraphicsItem::NoCache && item->opacity() == 1.0
           && !item->acceptHoverEvents() && !item->isWidget();
}
} // namespace

bool MyGraphicsView::paintOrderCurrent()
{
    // Every item made, dropped, put into or out of a scene, restacked or
    // reparented is an object and says so; the count catches any other item.
    const quint64 generation = CObjBase::stackingGeneration();
    const int count = int(m_pScene->items(Qt::SortOrder(-1)).size());
    if (generation == m_paintOrderGeneration && count == m_paintOrderCount)
        return m_paintOrderPlain;
    m_paintOrderGeneration = generation;
    m_paintOrderCount = count;
    m_paintOrder.clear();
    m_paintOrderPlain = false;
    // Qt's own order: the scene sorts the items it paints with the same
    // comparison (z value, then the order they were added in: a total order).
    const QList<QGraphicsItem*> items = m_pScene->items(Qt::AscendingOrder);
    m_paintOrder.reserve(size_t(items.size()));
    for (QGraphicsItem* item : items) {
        const CObjBase* obj = dynamic_cast<const CObjBase*>(item);
        if (!obj || !paintsPlain(item)) {
            m_paintOrder.clear();
            return false;
        }
        m_paintOrder.push_back({item, obj->itemPrivateData()});
    }
    m_paintOrderPlain = true;
    return true;
}

// What QGraphicsView::paintEvent and its scene do for a frame, for a view
// that only scales and moves and items that paint plainly (see
// paintsPlain), without the scene's index look-up and sort of every item in
// the frame and what it notes per item for partial updates, which this view
// does not make (and while it paints, the scene does not read: see the
// constructor). The same items are painted in the same order with the same
// transform and option: those the scene tests as reaching the exposed
// region, of those its index finds near it (its cells are far larger than
// an item); an item that the index would not find lies a device pixel and
// more outside the exposed region and paints no pixel of it.
bool MyGraphicsView::paintFrame(QPaintEvent* event)
{
    if (!m_pScene || viewportUpdateMode() != QGraphicsView::FullViewportUpdate
        || cacheMode() != QGraphicsView::CacheNone || optimizationFlags() != QGraphicsView::DontSavePainterState
        || !isTransformed() || !rubberBandRect().isEmpty() || m_pScene->minimumRenderSize() > 0)
        return false;
    const QTransform view = viewportTransform();
    if (view.type() > QTransform::TxScale || !paintOrderCurrent())
        return false;

    const QRegion exposed = event->region();
    const QRectF exposedScene = mapToScene(exposed.boundingRect()).boundingRect();
    QPainter painter(viewport());
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(renderHints(), true);
    painter.setWorldTransform(view);
    const QTransform viewTransform = painter.worldTransform();
    drawBackground(&painter, exposedScene);
    // No items: what the scene does before it paints them (the items' polish,
    // and taking its pending full update as done).
    QGraphicsView::drawItems(&painter, 0, nullptr, nullptr);

    const QGraphicsItem* grabber = m_pScene->mouseGrabberItem();
    QWidget* widget = viewport();
    QStyleOptionGraphicsItem option;
    const size_t n = m_paintOrder.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kFetchAhead < n) {
            const PaintEntry& ahead = m_paintOrder[i + kFetchAhead];
            __builtin_prefetch(ahead.item);
            const char* data = static_cast<const char*>(ahead.itemData);
            for (int line = 0; line < kItemDataLines; ++line)
                __builtin_prefetch(data + 64 * line);
        }
        QGraphicsItem* item = m_paintOrder[i].item;
        if (!item->isVisible())
            continue;
        const QRectF bounds = item->boundingRect();
        QRectF adjusted = bounds;
        if (!adjusted.width())
            adjusted.adjust(qreal(-0.00001), 0, qreal(0.00001), 0);
        if (!adjusted.height())
            adjusted.adjust(0, qreal(-0.00001), 0, qreal(0.00001));
        QTransform transform = item->sceneTransform();
        transform *= viewTransform;
        const QRect device = transform.mapRect(adjusted).toAlignedRect().adjusted(-kExposeAdjust, -kExposeAdjust,
                                                                                  kExposeAdjust, kExposeAdjust);
        if (!exposed.intersects(device))
            continue;
        option.state = QStyle::State_None;
        option.rect = bounds.toRect();
        option.exposedRect = bounds;
        if (item->isSelected())
            option.state |= QStyle::State_Selected;
        if (item->isEnabled())
            option.state |= QStyle::State_Enabled;
        if (item->hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (item == grabber)
            option.state |= QStyle::State_Sunken;
        painter.setWorldTransform(transform);
        painter.setOpacity(1.0);
        item->paint(&painter, &option, widget);
    }
    painter.setOpacity(1.0);
    painter.setWorldTransform(viewTransform);
    drawForeground(&painter, exposedScene);
    return true;
}
