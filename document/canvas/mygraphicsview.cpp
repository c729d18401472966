#include "document/canvas/mygraphicsview.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "app/services/globalcfg.h"
#include "document/canvas/canvashost.h"
#include "document/canvas/gridtool.h"
#include "document/canvas/qtcornerbox.h"
#include "document/canvas/qtrulebar.h"
#include "objects/itempaintcache.h"
#include "objects/selectbuffer.h"

namespace {
constexpr int kRulerThickness = 16;   // pixels
constexpr int kViewportMargin = 15;   // pixels left and top, under the rulers
constexpr int kVideoTimerMs = 200;    // until the overlay is switched on
constexpr double kWheelZoom = 1.1;
}

MyGraphicsView::MyGraphicsView(QGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent)
{
    m_pHRuleBar = new QtRuleBar(Qt::Horizontal, this, this);
    m_pVRuleBar = new QtRuleBar(Qt::Vertical, this, this);
    m_pCornerBox = new QtCornerBox(this);
    m_pGridTool = new GridTool(QSize(3200, 2400), QSize(20, 20));
    m_pScene = scene;
    // Now rather than in the first paint with a selection.
    handlePicture(PictureDel);
    if (scene)
        connect(scene, &QGraphicsScene::selectionChanged, this, [this] { m_bSelectedStale = true; });
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Frames whose items this view paints itself (paintFrame) leave the
    // scene's note of where each item was last painted as it was; where
    // someone listens to changed(), the scene does not use those notes and
    // passes every change on as scene rectangles, each of which repaints
    // this whole viewport, as in this update mode a change always does.
    if (scene)
        m_sceneChanges = connect(scene, &QGraphicsScene::changed, this, [] {});
    // A save and restore around each of 10,000 items is a good part of a
    // repaint; every item's paint() leaves the painter's pen, brush and
    // render hints as it found them instead, and the view resets the world
    // transform and opacity after the items.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    m_pHost = scene ? hostOf(scene->parent()) : nullptr;
    m_pDocument = m_pHost ? m_pHost->hostDocument() : nullptr;
    m_pPressSelect = new SelectBuffer(m_pDocument);
    m_pVideoTimer = new QTimer(this);
    m_pVideoTimer->setInterval(kVideoTimerMs);
    connect(m_pVideoTimer, &QTimer::timeout, this, &MyGraphicsView::updateVideo);
}

MyGraphicsView::~MyGraphicsView()
{
    delete m_pGridTool;
    delete m_pPressSelect;
    delete m_pVideoTimer;
}

void MyGraphicsView::setInfo(CanvasEditor* editObject, PositionWnd* positionWnd)
{
    m_pEditObject = editObject;
    m_pPositionWnd = positionWnd;
}

void MyGraphicsView::setRealSize(float w, float h)
{
    m_fRealWidth = w;
    m_fRealHeight = h;
    m_pHRuleBar->setRealSize(w, h);
    m_pVRuleBar->setRealSize(w, h);
}

void MyGraphicsView::setDevSize(float w, float h)
{
    m_pHRuleBar->setDevSize(w, h);
    m_pVRuleBar->setDevSize(w, h);
}

void MyGraphicsView::setPreview(bool on)
{
    m_bPreview = on;
}

void MyGraphicsView::setViewMode(int mode)
{
    m_nViewMode = mode;
}

void MyGraphicsView::setRotateAngle(float angle)
{
    m_fRotateAngle = angle;
}

void MyGraphicsView::setMousePress(bool on)
{
    m_bMousePress = on;
    if (on && m_pScene) {
        const QList<QGraphicsItem*> items = m_pScene->selectedItems();
        if (!items.isEmpty()) {
            QRectF r;
            for (QGraphicsItem* it : items)
                r |= it->sceneBoundingRect();
            m_rectMousePress = r.adjusted(-1, -1, 1, 1);
        }
    }
}

void MyGraphicsView::setRulerVisible(bool on)
{
    m_bShowRuler = on;
    m_pHRuleBar->setVisible(on);
    m_pVRuleBar->setVisible(on);
    m_pCornerBox->setVisible(on);
    viewport()->update();
}

void MyGraphicsView::updateRuler()
{
    if (!m_bShowRuler || !m_pScene)
        return;
    const QPointF p0 = mapToScene(QPoint(0, 0));
    const QPointF px = mapToScene(QPoint(width() - kRulerThickness, 0));
    const QPointF py = mapToScene(QPoint(width() - kRulerThickness, height() - kRulerThickness));
    m_pHRuleBar->setRange(p0.x(), px.x(), px.x() - p0.x());
    m_pVRuleBar->setRange(p0.y(), py.y(), py.y() - p0.y());
    m_pHRuleBar->update();
    m_pVRuleBar->update();
}

void MyGraphicsView::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy > 0)
        scale(kWheelZoom, kWheelZoom);
    else if (dy < 0)
        scale(1 / kWheelZoom, 1 / kWheelZoom);
    event->accept();
}

void MyGraphicsView::paintEvent(QPaintEvent* event)
{
    // Items drawn at another zoom show that drawing scaled in this frame and
    // are drawn crisp from the event loop, so a wheel step stays one fast frame.
    const ItemPaintCache::Frame frame;
    if (!paintFrame(event))
        QGraphicsView::paintEvent(event);
}

void MyGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_bShowRuler)
        return;
    setViewportMargins(kViewportMargin, kViewportMargin, 0, 0);
    m_pHRuleBar->setGeometry(kRulerThickness, 0, width() - kRulerThickness - 1, kRulerThickness);
    m_pVRuleBar->setGeometry(0, kRulerThickness, kRulerThickness, height() - kRulerThickness - 1);
    m_pCornerBox->setGeometry(0, 0, kRulerThickness, kRulerThickness);
    updateRuler();
}

void MyGraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    updateRuler();
}
