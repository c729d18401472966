#include "document/model/document.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/services/globalcfg.h"
#include "document/model/heldselection.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobj3d.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjgroup.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjserialtext.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

Document::Document(QWidget* parent)
    : QWidget(parent)
    , m_pParent(parent)
{
    m_pScene = new MyGraphicsScene(this);
    connect(m_pScene, &QGraphicsScene::selectionChanged, this, &Document::selectChanged);
    m_pScene->setSceneRect(0, 0, 200, 200);

    m_pView = new MyGraphicsView(m_pScene);
    m_pView->setDragMode(QGraphicsView::RubberBandDrag);
    m_pView->setMouseTracking(true);
    m_pView->centerOn(0, 0);
    m_pView->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pView->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);
    setLayout(layout);

    m_pSelectBuffer = new SelectBuffer(this);
    setStyleSheet("border: none;");
}

Document::~Document()
{
    // The objects go with the scene (a child object); the buffer must not
    // point at them meanwhile.
    m_pSelectBuffer->m_listObject.clear();
    // Groups naming these objects would outlive them.
    GroupManage::getInstance()->unGroup(itemsTopFirst());
    disconnect(m_pScene, nullptr, this, nullptr);
    releaseCombineImage();
    delete m_pSelectBuffer;
    m_pSelectBuffer = nullptr;
}

void Document::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

void Document::Init()
{
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const QRectF rect(0, 0, cfg->m_nScreenRealWidth, cfg->m_nScreenRealHeight);
    m_pScene->setSceneRect(rect);
    m_pView->setSceneRect(rect);
    qDebug() << "m_view:" << m_pView->width() << m_pView->height();
}

void Document::setShowRect(float, float)
{
}

// ---- factory ---------------------------------------------------------------

bool Document::topOfScene(qreal& topZ, qreal& topLevelZ) const
{
    // The topmost top-level item is the one with the largest z, the later
    // added on a tie: a lone maximum without children needs no sort. Ties
    // and children leave the order to the scene.
    const QList<QGraphicsItem*> unsorted = m_pScene->items(Qt::SortOrder(-1));
    if (unsorted.isEmpty())
        return false;
    const QGraphicsItem* top = nullptr;
    bool tie = false;
    for (const QGraphicsItem* item : unsorted) {
        if (item->parentItem())
            continue;
        if (!top || item->zValue() > top->zValue()) {
            top = item;
            tie = false;
        } else if (item->zValue() == top->zValue()) {
            tie = true;
        }
    }
    if (top && !tie && top->childItems().isEmpty()) {
        topZ = top->zValue();
        topLevelZ = topZ;
        return true;
    }
    const QGraphicsItem* first = m_pScene->items(Qt::DescendingOrder).first();
    topZ = first->zValue();
    topLevelZ = first->topLevelItem()->zValue();
    return true;
}

qreal Document::nextZValue() const
{
    // The topmost item's z + 1 (its own z, also for a child item); 0 in an
    // empty scene.
    if (m_nBatchDepth > 0) {
        if (!m_bBatchTopKnown) {
            m_bBatchEmpty = !topOfScene(m_fBatchTopZ, m_fBatchTopLevelZ);
            m_bBatchTopKnown = true;
        }
        return m_bBatchEmpty ? 0.0 : m_fBatchTopZ + 1.0;
    }
    qreal topZ = 0.0;
    qreal topLevelZ = 0.0;
    return topOfScene(topZ, topLevelZ) ? topZ + 1.0 : 0.0;
}

Document::Batch::Batch(Document* doc)
    : m_pDoc(doc)
{
    if (m_pDoc->m_nBatchDepth++ == 0)
        m_pDoc->m_bBatchTopKnown = false;
}

Document::Batch::~Batch()
{
    if (--m_pDoc->m_nBatchDepth > 0)
        return;
    m_pDoc->m_bBatchTopKnown = false;
    if (m_pDoc->m_bSelectionPending) {
        m_pDoc->m_bSelectionPending = false;
        m_pDoc->selectChanged();
    }
}

void Document::initNewObj(CObjBase* obj, const char* prefix)
{
    obj->setDevSize(m_fDevWidth, m_fDevHeight);
    obj->setRealSize(m_fRealWidth, m_fRealHeight);
    obj->setVirSize(m_fVirWidth, m_fVirHeight);
    const int n = m_nObjCount++;
    obj->setObjectName(QString::fromLatin1(prefix) + QString::number(n));
    if (m_bReadingFile)
        return;
    obj->setZValue(nextZValue());
    obj->setSelected(true);
}

CObjText* Document::createObjText()
{
    CObjText* obj = new CObjText(nullptr);
    initNewObj(obj, "T-");
    return obj;
}

CObjTextSerial* Document::createObjTextSerial()
{
    CObjTextSerial* obj = new CObjTextSerial(nullptr);
    initNewObj(obj, "TS-");
    return obj;
}

CObjImage* Document::createObjImage()
{
    CObjImage* obj = new CObjImage(nullptr);
    // The use type goes in before the name, as the other sizes do.
    obj->setUseType(m_nUseType);
    initNewObj(obj, "I-");
    return obj;
}

CObjVector* Document::createObjVector()
{
    CObjVector* obj = new CObjVector(CObjBase::TYPE_VECTOR, nullptr);
    initNewObj(obj, "V-");
    return obj;
}

CObjBarCode* Document::createObjBarCode()
{
    CObjBarCode* obj = new CObjBarCode(nullptr);
    initNewObj(obj, "B-");
    return obj;
}

CObj3D* Document::createObj3D()
{
    CObj3D* obj = new CObj3D(0, nullptr);
    initNewObj(obj, "3D-");
    return obj;
}

CObjGroup* Document::createObjGroup()
{
    CObjGroup* obj = new CObjGroup(nullptr);
    initNewObj(obj, "G-");
    return obj;
}

CObjTextDateTime* Document::createObjTextDate()
{
    CObjTextDateTime* obj = new CObjTextDateTime(CObjBase::TYPE_DATE, nullptr);
    obj->setType(CObjBase::TYPE_DATE);
    return obj;
}

CObjTextDateTime* Document::createObjTextTime()
{
    CObjTextDateTime* obj = new CObjTextDateTime(CObjBase::TYPE_TIME, nullptr);
    obj->setType(CObjBase::TYPE_TIME);
    return obj;
}

CObjVector* Document::createRect()
{
    CObjVector* obj = new CObjVector(CObjBase::TYPE_RECT, nullptr);
    obj->setType(CObjBase::TYPE_RECT);
    return obj;
}

CObjVector* Document::createLine()
{
    CObjVector* obj = new CObjVector(CObjBase::TYPE_LINE, nullptr);
    obj->setType(CObjBase::TYPE_LINE);
    return obj;
}

CObjVector* Document::createRound()
{
    CObjVector* obj = new CObjVector(CObjBase::TYPE_ROUND, nullptr);
    obj->setType(CObjBase::TYPE_ROUND);
    return obj;
}

// ---- objects in the scene --------------------------------------------------

void Document::addObjItem(CObjBase* obj)
{
    if (!obj)
        return;
    m_pSelectBuffer->Clear();
    m_pScene->addItem(obj);
    m_pSelectBuffer->Append(obj);
    if (m_nBatchDepth > 0 && m_bBatchTopKnown) {
        // A lone top-level object above the top-level item on top is the new
        // topmost; an equal z would leave the order to the scene's insertion
        // count, so the batch walks again.
        if (obj->parentItem() || !obj->childItems().isEmpty()) {
            m_bBatchTopKnown = false;
        } else if (m_bBatchEmpty || obj->zValue() > m_fBatchTopLevelZ) {
            m_bBatchEmpty = false;
            m_fBatchTopZ = obj->zValue();
            m_fBatchTopLevelZ = m_fBatchTopZ;
        } else if (obj->zValue() == m_fBatchTopLevelZ) {
            m_bBatchTopKnown = false;
        }
    }
}

void Document::deleteObjItem(CObjBase* obj)
{
    if (!obj)
        return;
    m_pSelectBuffer->Remove(obj);
    delete obj;
}

void Document::delSelObj(bool bDelete)
{
    // Each object once, even if the buffer listed it twice.
    QList<CObjBase*> objs;
    QSet<CObjBase*> listed;
    for (CObjBase* obj : m_pSelectBuffer->GetObjList()) {
        if (obj && !listed.contains(obj)) {
            listed.insert(obj);
            objs.append(obj);
        }
    }
    m_pSelectBuffer->m_listObject.clear();
    // Taking a selected item out of the scene announces a selection change
    // of its own, a window refresh apiece: the scene keeps quiet meanwhile
    // and the change is announced once.
    HeldSelection held(m_pScene);
    for (CObjBase* obj : qAsConst(objs)) {
        if (obj->scene() == m_pScene) {
            if (obj->isSelected())
                held.changed();
            m_pScene->removeItem(obj);
        }
        if (bDelete)
            delete obj;
    }
    held.release();
    m_pSelectBuffer->m_listObject.clear();
}

void Document::clear()
{
    m_pSelectBuffer->m_listObject.clear();
    // The scene deletes its objects: no group may go on naming them.
    const QList<CObjBase*> objs = itemsTopFirst();
    GroupManage::getInstance()->unGroup(objs);
    // Deleting a selected item announces a selection change of its own: the
    // selection goes first, in one change, not in one per selected object.
    m_pScene->clearSelection();
    m_pScene->clear();
    m_pSelectBuffer->m_listObject.clear();
    m_nObjCount = 0;
    if (!objs.isEmpty())
        emit objectsDeleted();
}

namespace {
// The scene's items as QGraphicsScene::items(Qt::DescendingOrder) gives
// them. Qt puts a top-level item that does not stack behind its parent
// first, then the higher z, then the later added; with no item inside
// another and no two z values alike the first two decide, and sorting those
// keys once costs far less than Qt's comparisons through every item (for
// 10,000 objects about 0.5 ms against 2.5 to 6). Anything else is left to Qt.
QList<QGraphicsItem*> sceneItemsTopFirst(const QGraphicsScene* scene)
{
    struct Key
    {
        bool behind;
        qreal z;
        QGraphicsItem* item;
    };
    const QList<QGraphicsItem*> items = scene->items(Qt::SortOrder(-1)); // Qt's "unsorted"
    std::vector<Key> keys;
    keys.reserve(size_t(items.size()));
    for (QGraphicsItem* item : items) {
        const qreal z = item->zValue();
        if (item->parentItem() || qIsNaN(z))
            return scene->items(Qt::DescendingOrder);
        keys.push_back({bool(item->flags() & QGraphicsItem::ItemStacksBehindParent), z, item});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.behind != b.behind)
            return b.behind;
        return a.z > b.z;
    });
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].behind == keys[i - 1].behind && keys[i].z == keys[i - 1].z)
            return scene->items(Qt::DescendingOrder);
    }
    QList<QGraphicsItem*> sorted;
    sorted.reserve(items.size());
    for (const Key& k : keys)
        sorted.append(k.item);
    return sorted;
}
} // namespace

QList<CObjBase*> Document::itemsTopFirst() const
{
    QList<CObjBase*> list;
    const QList<QGraphicsItem*> items = sceneItemsTopFirst(m_pScene);
    list.reserve(items.size());
    for (QGraphicsItem* item : items) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(item))
            list.append(obj);
    }
    return list;
}

QList<CObjBase*> Document::getObjList(int kind)
{
    QList<CObjBase*> list;
    for (CObjBase* obj : itemsTopFirst()) {
        if (kind == 1) {
            if (obj->getType() != CObjBase::TYPE_GROUP)
                list.append(obj);
        } else if (kind == 2) {
            CObjBase* parent = dynamic_cast<CObjBase*>(obj->parentItem());
            if (obj->getType() == CObjBase::TYPE_GROUP || !obj->parentItem()
                || !parent || parent->getType() != CObjBase::TYPE_GROUP)
                list.append(obj);
        } else {
            list.append(obj);
        }
    }
    return list;
}

bool Document::checkFileMarkType()
{
    // Vector, rectangle, text and bar code: the kinds whose outline a motor
    // job could mark.
    const auto counts = [](const CObjBase* obj) {
        const int t = obj->getType();
        return t >= 0 && t < 32 && ((1u << t) & 0x213u);
    };
    const QList<CObjBase*> objs = itemsTopFirst();
    for (CObjBase* obj : objs) {
        if (!counts(obj))
            continue;
        const int mode = obj->getProperty().value(ObjKey::FillMode).toInt();
        if (mode == 1 || mode == 3)
            return false;
    }
    for (CObjBase* obj : objs) {
        if (!counts(obj))
            continue;
        QVariantMap map = obj->getProperty();
        map.insert(ObjKey::FillAngle, 90);
        obj->setProperty(map, true);
    }
    return true;
}

QImage Document::saveToImage()
{
    m_pSelectBuffer->Clear();
    QImage image(m_pView->viewport()->size(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_pView->render(&painter, QRectF(), QRect(), Qt::KeepAspectRatio);
    return image;
}

void Document::selectChanged()
{
    if (m_nBatchDepth > 0) {
        m_bSelectionPending = true;
        return;
    }
    m_listSceneSelected = m_pScene->selectedItems();
    // A copy: a slot of the signals below may change the selection again.
    const QList<QGraphicsItem*> selected = m_listSceneSelected;
    // Mirror the scene's selection without touching any item's state.
    m_pSelectBuffer->m_listObject.clear();
    QList<CObjBase*> objs;
    for (QGraphicsItem* item : selected) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(item)) {
            // What SelectBuffer::Append does for a selected item not yet
            // listed, without its search of the list: the scene lists each
            // selected item once, so a large selection stays linear.
            m_pSelectBuffer->m_listObject.append(obj);
            objs.append(obj);
        }
    }
    ++m_nSelectionSerial;
    emit selChanged();
    // A group is made whole once: after its first selected member it is
    // selected throughout, and asking again for each further member of a
    // large group would cost the square of its size.
    GroupManage* groups = GroupManage::getInstance();
    QSet<int> wholeGroups;
    // An object in no group has nothing to pull in.
    for (CObjBase* obj : qAsConst(objs)) {
        const int group = groups->indexOfGroup(obj);
        if (group < 0 || wholeGroups.contains(group))
            continue;
        wholeGroups.insert(group);
        emit groups->trySelectGroupSignal(obj, true);
    }
}

void Document::announceEdit(quint64 serial)
{
    if (m_nSelectionSerial == serial)
        emit selChanged();
}

void Document::releaseCombineImage()
{
    delete m_pCombineImage;
    m_pCombineImage = nullptr;
}

// ---- sizes -----------------------------------------------------------------

void Document::setRealSize(float w, float h)
{
    m_fRealWidth = w;
    m_fRealHeight = h;
    m_pScene->setSceneRect(0, 0, w, h);
}

void Document::setRealSize(float w, float h, float sceneW, float sceneH)
{
    m_fRealWidth = w;
    m_fRealHeight = h;
    m_pScene->setSceneRect(w / 2 - sceneW / 2, h / 2 - sceneH / 2, sceneW, sceneH);
    m_pView->setRealSize(w, h);
}

void Document::setDevSize(float w, float h)
{
    m_fDevWidth = w;
    m_fDevHeight = h;
    m_pView->setDevSize(w, h);
}

void Document::setVirSize(float w, float h)
{
    m_fVirWidth = w;
    m_fVirHeight = h;
}

void Document::updateItemsSize()
{
    for (CObjBase* obj : itemsTopFirst()) {
        obj->setDevSize(m_fDevWidth, m_fDevHeight);
        obj->setRealSize(m_fRealWidth, m_fRealHeight);
        obj->setVirSize(m_fVirWidth, m_fVirHeight);
    }
}

float Document::GetDev2ScreenRealRatioX() const { return m_fRealWidth / m_fDevWidth; }
float Document::GetDev2ScreenRealRatioY() const { return m_fRealHeight / m_fDevHeight; }
float Document::GetScreenReal2DevRatioX() const { return m_fDevWidth / m_fRealWidth; }
float Document::GetScreenReal2DevRatioY() const { return m_fDevHeight / m_fRealHeight; }
float Document::GetDev2ScreenVirRatioX() const { return m_fVirWidth / m_fDevWidth; }
float Document::GetDev2ScreenVirRatioY() const { return m_fVirHeight / m_fDevHeight; }
float Document::GetScreenReal2ScreenVirRatioX() const { return m_fVirWidth / m_fRealWidth; }
float Document::GetScreenReal2ScreenVirRatioY() const { return m_fVirHeight / m_fRealHeight; }
float Document::GetScreenVir2DevRatioX() const { return m_fDevWidth / m_fVirWidth; }
float Document::GetScreenVir2DevRatioY() const { return m_fDevHeight / m_fVirHeight; }
float Document::GetScreenVir2ScreenRealRatioX() const { return m_fRealWidth / m_fVirWidth; }
float Document::GetScreenVir2ScreenRealRatioY() const { return m_fRealHeight / m_fVirHeight; }

// ---- coordinates -----------------------------------------------------------

void Document::getDevPosFromVir(float devSize, float virSize, QPointF vir, QPointF& dev)
{
    const float r = virSize / devSize;
    dev.setX(float(vir.x()) / r - devSize / 2);
    dev.setY(devSize / 2 - float(vir.y()) / r);
}

void Document::getVirPosFormDev(float devSize, float virSize, QPointF dev, QPointF& vir)
{
    const float r = virSize / devSize;
    vir.setX(r * (float(dev.x()) + devSize / 2));
    vir.setY(r * (devSize / 2 - float(dev.y())));
}

void Document::GetVirPosFromDevPos(float x, float y, float& vx, float& vy)
{
    vx = GetVirPosXFromDevPosX(x);
    vy = GetVirPosYFromDevPosY(y);
}

float Document::GetVirPosXFromDevPosX(float x)
{
    return (x + m_fDevWidth / 2) * (m_fVirWidth / m_fDevWidth);
}

float Document::GetVirPosYFromDevPosY(float y)
{
    return (m_fVirHeight / m_fDevHeight) * (m_fDevHeight / 2 - y);
}

void Document::getBoundingBox(NM_RECT& rect)
{
    rect = NM_RECT{1000.0f, -1000.0f, -1000.0f, 1000.0f};
    for (CObjBase* obj : itemsTopFirst()) {
        NM_RECT r;
        obj->GetBoundingBox(r);
        rect.fLeft = qMin(rect.fLeft, r.fLeft);
        rect.fBottom = qMin(rect.fBottom, r.fBottom);
        rect.fRight = qMax(rect.fRight, r.fRight);
        rect.fTop = qMax(rect.fTop, r.fTop);
    }
}
