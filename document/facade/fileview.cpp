/*
 * Edits a document through its current selection and reports the result to the view. New objects
 * are created by the document, given their properties, and handed to addObjItem, after which the
 * select buffer is used to centre or shrink them. Much of the work is shared with EditObjectView
 * through static helpers that take the document. Groups live in a manager outside the document and
 * hold bare object addresses, so they are released before objects are deleted or a file is opened,
 * and rebuilt only if that file leaves the document untouched. Most edits end in updateShow, which
 * repaints the view and updates the document.
 */
#include "document/facade/fileview.h"

#include <QFile>
#include <QGraphicsScene>
#include <QUrl>
#include <QtMath>

#include <cmath>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "document/facade/presetshapes.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {
// createPolygon sizes its shapes from this constant and not from the device, so they come out the
// same on each machine.
constexpr double kFixedField = 100.0; // mm: the defaults of a 100 mm field
constexpr float kKeepInsideMm = 5.0f;
constexpr int kVectorRectSize = 20;
constexpr int kRefTopLeft = 1;

// The preset map with this view's default rectangle size.
QVariantMap sizedVectorMap()
{
    // The size entries replace the preset's own, since inserting an existing key overwrites its
    // value; the other preset entries stay.
    QVariantMap map = PresetShapes::vectorMap();
    map.insert(QStringLiteral("VectorRectWidth"), kVectorRectSize);
    map.insert(QStringLiteral("VectorRectHeight"), kVectorRectSize);
    return map;
}
}

FileView::FileView(Document* doc)
    : QObject(nullptr)
    , m_pDocument(doc)
{
    // Passes the document's changes on as showUpdate; the changed areas themselves are dropped.
    connect(doc, &Document::changed, this, &FileView::changed);
}

void FileView::changed(QList<QRectF>)
{
    emit showUpdate();
}

void FileView::updateShow()
{
    // The document may have no view, in which case only the document is updated.
    if (MyGraphicsView* view = m_pDocument->getView())
        view->viewport()->update();
    m_pDocument->update();
}

void FileView::scale(float f)
{
    // A zero factor would flatten every member for good (a size of 0 cannot
    // be scaled back); a non-finite one would wreck their positions.
    if (f == 0 || !qIsFinite(f))
        return;
    m_pDocument->getSelectBuffer()->Scale(0, f, f, false, false, nullptr);
    updateShow();
}

void FileView::mirror(int flag)
{
    // Flag 0 reverses the first axis and any other flag the second. The factors are 1 in size, so
    // mirroring twice with the same flag restores the selection.
    m_pDocument->getSelectBuffer()->Scale(0, flag == 0 ? -1.0f : 1.0f, flag == 0 ? 1.0f : -1.0f, false,
                                          false, nullptr);
    updateShow();
}

void FileView::rotate(float angle)
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    // The centre is read first because the rotation needs a fixed point; turning about the
    // selection's own centre keeps it in place.
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    sel->Rotate(angle, cx, cy);
    updateShow();
}

void FileView::center()
{
    float cx = 0, cy = 0;
    m_pDocument->getSelectBuffer()->GetCenterPos(cx, cy);
    // Moves the centre to the origin, which is the middle of the field. It goes through offset, so
    // the edge rules there apply to this move as well.
    offset(-cx, -cy);
}

void FileView::offset(float dx, float dy)
{
    // A move that is not a number passes every edge test below.
    if (!qIsFinite(dx) || !qIsFinite(dy))
        return;
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    NM_RECT b;
    sel->GetBoundingBox(b);
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    // The field runs from -w2 to w2 and from -h2 to h2 around the origin, and the box is tested
    // where it would be after the move.
    const int w2 = cfg->m_nDevWidth / 2;
    const int h2 = cfg->m_nDevHeight / 2;
    const float l = b.fLeft + dx;
    const float r = b.fRight + dx;
    const float t = b.fTop + dy;
    const float bo = b.fBottom + dy;
    // A move that ends wholly inside the field is accepted. Otherwise at least 5 mm must stay on
    // the field, or nothing moves. On a field 110 wide, w2 is 55: a part reaching from 40 to 80
    // may go there, one from 51 to 91 may not, as its left edge is past 50. A 1 mm part at 53 is
    // fine, because it is still wholly inside.
    const bool inside = l >= -w2 && r <= w2 && t <= h2 && bo >= -h2;
    if (!inside
        && (l > w2 - kKeepInsideMm || r < kKeepInsideMm - w2 || t < kKeepInsideMm - h2
            || bo > h2 - kKeepInsideMm))
        return;
    sel->Offset(dx, dy);
    updateShow();
}

void FileView::setOffset(float dx, float dy)
{
    offset(dx, dy);
}

namespace {
// Without undo a size of 0 (or one that is not a number) would flatten the
// selection for good; negative sizes mean nothing.
bool usableSize(float v)
{
    // A value that is not a number fails the comparison, so the second test is there for infinity.
    return v > 0 && qIsFinite(v);
}
}

void FileView::setObjectsWidth(float width, bool keepRatio)
{
    if (!usableSize(width))
        return;
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    // Both sizes are taken before the first change, as the ratio has to come from the original
    // shape. Going from 40 x 20 to width 60 sets the height to 60 / 40 * 20 = 30. With either size
    // at 0 there is no ratio, and only the width is set.
    const float w0 = sel->GetWidth();
    const float h0 = sel->GetHeight();
    sel->SetWidth(width, kRefTopLeft);
    if (keepRatio && w0 != 0 && h0 != 0)
        sel->SetHeight(width / w0 * h0, kRefTopLeft);
    updateShow();
}

void FileView::setObjectsHeight(float height, bool keepRatio)
{
    if (!usableSize(height))
        return;
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    const float w0 = sel->GetWidth();
    const float h0 = sel->GetHeight();
    // The width is set first here, from the old ratio: 40 x 20 to height 30 gives 30 / 20 * 40 =
    // 60. The requested height is set last.
    if (keepRatio && w0 != 0 && h0 != 0)
        sel->SetWidth(height / h0 * w0, kRefTopLeft);
    sel->SetHeight(height, kRefTopLeft);
    updateShow();
}

float FileView::getObjectsWidth()
{
    return m_pDocument->getSelectBuffer()->GetWidth();
}

float FileView::getObjectsHeight()
{
    return m_pDocument->getSelectBuffer()->GetHeight();
}

void FileView::getObjectsPosSize(float& x, float& y, float& w, float& h)
{
    m_pDocument->getSelectBuffer()->GetObjectsPosSize(x, y, w, h);
}

void FileView::createText(QString strText)
{
    CObjText* obj = m_pDocument->createObjText();
    if (!obj)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), 1);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("FillPadding"), 0);
    map.insert(QStringLiteral("FillSpace"), 0.1);
    map.insert(QStringLiteral("FillAngle"), 0);
    map.insert(QStringLiteral("TextFontName"), QStringLiteral("Arial"));
    map.insert(QStringLiteral("TextLetterSpacing"), 0);
    map.insert(QStringLiteral("TextLineSpacing"), 0);
    map.insert(QStringLiteral("TextFontHeight"), 10);
    map.insert(QStringLiteral("Text"), strText);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    // The steps from here on act on the selection and count on addObjItem having left the new text
    // there. Centring comes first, so that the text is in the middle of the field before it is
    // shrunk.
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    sel->Offset(-cx, -cy);
    // Shrink a text larger than the field to 90 % of it, about its centre.
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const float fw = float(cfg->m_nDevWidth);
    const float fh = float(cfg->m_nDevHeight);
    if (sel->GetWidth() > fw) {
        // On a field 100 wide, a text of 250 x 20 gets k = 0.36 and becomes 90 x 7.2. One factor
        // for both directions keeps the letters' proportions. The height test below then sees the
        // size already reduced and shrinks again only if it is still too tall.
        const float k = 0.9f * fw / sel->GetWidth();
        sel->Scale(0, k, k, false, false, nullptr);
    }
    if (sel->GetHeight() > fh) {
        const float k = 0.9f * fh / sel->GetHeight();
        sel->Scale(0, k, k, false, false, nullptr);
    }
    updateShow();
}

void FileView::createBarcodeOf(const QString& text, int type)
{
    CObjBarCode* obj = m_pDocument->createObjBarCode();
    if (!obj)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("BarCodeType"), type);
    map.insert(QStringLiteral("BarCodeText"), text);
    map.insert(QStringLiteral("FillMode"), 2);
    // The content is set before the object is added, because center needs the finished code's size
    // to find its middle.
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    center();
    updateShow();
}

void FileView::createBarcode(QString strText)
{
    createBarcodeOf(strText, 58);
}

void FileView::createOneBarcode(QString strText)
{
    createBarcodeOf(strText, 8);
}

bool FileView::createImage(QString strPath)
{
    CObjImage* obj = EditObjectView::newImageObject(m_pDocument, strPath, false, 254);
    if (!obj)
        return false;
    m_pDocument->addObjItem(obj);
    updateShow();
    return true;
}

void FileView::createHandImage(QString path)
{
    if (CObjImage* obj = EditObjectView::newImageObject(m_pDocument, path, true, 400)) {
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createSourceImage(QString strPath)
{
    // Accepts a file URL as well as a plain path. An address that is not a local file becomes an
    // empty path, and createImage is called with that.
    createImage(QUrl::fromUserInput(strPath).toLocalFile());
}

void FileView::createLine()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = sizedVectorMap();
        // The shape functions share this order: properties first, then the outline, then
        // addObjItem. The outlines are centred on the origin, so no centring follows.
        obj->setProperty(map, true);
        obj->AppendLine(-15, 0, 15, 0);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createRect()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = sizedVectorMap();
        obj->setProperty(map, true);
        obj->AppendRectangle(30, 30, 0, 0);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createRound()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = sizedVectorMap();
        obj->setProperty(map, true);
        obj->AppendCircle(0, 0, 15);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::addVector(const QPolygonF& poly)
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = sizedVectorMap();
        obj->setProperty(map, true);
        obj->AppendPolygon(poly);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

// Like the main facade's slots of these names they make nothing: the
// pentagon and hexagon come from createPolygon("graph4") and ("graph5").
void FileView::createPolygon5()
{
}

void FileView::createPolygon6()
{
}

void FileView::createPolygon(QString name)
{
    const double w = kFixedField;
    QPolygonF poly;
    if (name == QLatin1String("graph4")) {
        // The divisors are 2 sin 36° and the golden ratio: 30 / 1.17557 / 1.61803 is about 15.77,
        // the circumradius of a regular pentagon whose diagonal is 30 mm.
        poly = PresetShapes::regular(5, 0.3 * w / 1.1755705045849463 / 1.618033988749895);
    } else if (name == QLatin1String("graph5")) {
        poly = PresetShapes::regular(6, 0.3 * w / 0.9999999999999999);
    } else if (name == QLatin1String("graph6")) {
        const double h = 0.15 * w;
        // The point lists written out here repeat their first point at the end, so the outline
        // closes. This one is a triangle with a 30 mm base and a height of 30 mm, pointing up.
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0, h) << QPointF(-h, -h);
    } else if (name == QLatin1String("graph7")) {
        const double s = 0.3 * w;
        poly << QPointF(-s / 2, -s / 2) << QPointF(-s / 2, s / 2) << QPointF(s / 2, -s / 2)
             << QPointF(-s / 2, -s / 2);
    } else if (name == QLatin1String("graph8")) {
        const double h = 0.15 * w;
        // A trapezium 30 mm wide at the bottom, 20 mm at the top and 30 mm high.
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0.1 * w, h) << QPointF(-0.1 * w, h)
             << QPointF(-h, -h);
    } else if (name == QLatin1String("heart")) {
        // The heart comes from a drawing in the program's resources. The import adds and centres
        // it itself, so the call to addVector at the end is skipped, and false keeps the objects
        // already there.
        importVectorFile(QStringLiteral(":/images/shucai/heart.plt"), false);
        return;
    } else if (name == QLatin1String("graph10")) {
        const double r1 = 0.15 * w;
        const double r2 = 0.382 * r1;
        for (int k = 0; k < 5; ++k) {
            // The star alternates between an outer point at radius 15 and an inner one at 5.73,
            // turned 36° further. For k = 0 these are (0, 15) at 90° and about (-3.37, 4.64) at
            // 126°. The ratio 0.382 puts the inner points on the lines joining the tips, which
            // gives the straight-edged star.
            const double a = (90.0 + k * 72.0) * M_PI / 180.0;
            const double b = a + 36.0 * M_PI / 180.0;
            poly << QPointF(r1 * std::cos(a), r1 * std::sin(a)) << QPointF(r2 * std::cos(b), r2 * std::sin(b));
        }
        poly << poly.first();
    } else {
        // An unknown name adds nothing.
        return;
    }
    addVector(poly);
}

bool FileView::importVectorFile(QString path, bool clearFirst)
{
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return false;
    // Loaded before anything is cleared: a file that cannot be read must not
    // cost the document it was to replace.
    const OpResult loaded = EditObjectView::importVectorTask(path, obj);
    // Set on success too, so the reason always belongs to the latest import and no older one
    // lingers.
    GlobalCfg::setErrReason(loaded.reason);
    if (!loaded) {
        // The object has not been added to the document yet, so it is deleted here. It leaves the
        // select buffer first, which would otherwise keep its address.
        m_pDocument->getSelectBuffer()->Remove(obj);
        delete obj;
        updateShow();
        return false;
    }
    if (clearFirst) {
        clearDocument();
        // The drawing is now the first object of the emptied document.
        obj->setObjectName(QStringLiteral("V-") + QString::number(m_pDocument->m_nObjCount++));
        obj->setZValue(0);
    }
    QVariantMap map = sizedVectorMap();
    // These two entries override the preset position, so the drawing is laid out at the origin
    // before it is centred below.
    map.insert(QStringLiteral("VectorRectX"), 0);
    map.insert(QStringLiteral("VectorRectY"), 0);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    sel->Offset(-cx, -cy);
    updateShow();
    return true;
}

void FileView::delObjects()
{
    // The group manager keeps bare addresses: a group naming a deleted object
    // would later select through a dangling pointer.
    GroupManage::getInstance()->unGroup(m_pDocument->getSelectBuffer()->GetObjList());
    m_pDocument->delSelObj(true);
    updateShow();
}

int FileView::getObjCount()
{
    return m_pDocument->getScene()->items().size();
}

float FileView::getAllObjectWidth()
{
    // The document's box of no items is inverted (right below left).
    if (m_pDocument->getScene()->items().isEmpty())
        return 0;
    NM_RECT b;
    m_pDocument->getBoundingBox(b);
    return b.fRight - b.fLeft;
}

float FileView::getAllObjectHeight()
{
    // Same guard as for the width; with Y up, the height is top minus bottom.
    if (m_pDocument->getScene()->items().isEmpty())
        return 0;
    NM_RECT b;
    m_pDocument->getBoundingBox(b);
    return b.fTop - b.fBottom;
}

float FileView::getDevWidth()
{
    return float(GlobalCfg::getInstance()->m_nDevWidth);
}

float FileView::getDevHeight()
{
    return float(GlobalCfg::getInstance()->m_nDevHeight);
}

void FileView::setLensSize(int)
{
}

bool FileView::newJobFile(QString path)
{
    // Starts an empty document under this name. Nothing is written to disk here, and the result is
    // true in each case.
    m_strCurFile = path;
    clearDocument();
    updateShow();
    return true;
}

void FileView::setPenParam(int pen, QVariantMap map)
{
    // A pen number outside the range is ignored, with no sign to the caller.
    if (pen >= 0 && pen < Document::PEN_COUNT)
        m_pDocument->setPenParam(pen, map);
}

QList<CObjBase*> FileView::getObjList()
{
    return m_pDocument->getObjList(1);
}

int FileView::getSelCount()
{
    return m_pDocument->getSelectBuffer()->GetCount();
}

void FileView::clear()
{
    clearDocument();
    updateShow();
}

void FileView::selectAll()
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    // The buffer is emptied first so that no object is listed twice. Each object's own selected
    // flag and the buffer's list are set together, as the two have to agree.
    sel->Clear();
    for (CObjBase* obj : m_pDocument->getObjList(1)) {
        obj->setSelected(true);
        sel->Append(obj);
    }
    updateShow();
}

bool FileView::delFont(QString family)
{
    // Only the entry in the map goes; the result tells whether the family was listed.
    return m_mapFontFile.remove(family) > 0;
}

void FileView::viewToSelObject()
{
    EditObjectView::fitViewToSelection(m_pDocument);
    updateShow();
}

void FileView::viewToFile()
{
    // Back to the plain 1:1 transform, undoing whatever zoom the other view functions set.
    m_pDocument->getView()->resetTransform();
    updateShow();
}

void FileView::viewToAllObject()
{
    m_pDocument->getView()->fitInView(m_pDocument->getScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    updateShow();
}

QVariantMap FileView::getPenParam(int pen)
{
    return EditObjectView::penParamOf(m_pDocument, pen);
}

int FileView::getObjType()
{
    return EditObjectView::objTypeOf(m_pDocument);
}

// ---- freehand path and selected text ---------------------------------------

void FileView::clearPath()
{
    // A freehand drawing starts with this call, followed by pathMoveTo and pathLineTo, and
    // createPath at the end. Without it, pathMoveTo would only open another stroke in the path
    // already held.
    m_path = QPainterPath();
}

void FileView::pathMoveTo(float x, float y)
{
    // Points are converted on entry, so m_path holds device coordinates throughout, and
    // getPathBoxRect and createPath work on those.
    m_path.moveTo(EditObjectView::pathPointToDevice(x, y));
}

void FileView::pathLineTo(float x, float y)
{
    m_path.lineTo(EditObjectView::pathPointToDevice(x, y));
}

QVariantMap FileView::getPathBoxRect()
{
    return EditObjectView::pathBoxRectOf(m_path);
}

void FileView::createPath()
{
    EditObjectView::addPathObject(m_pDocument, m_path, kVectorRectSize);
    updateShow();
}

QString FileView::getSelObjText()
{
    return EditObjectView::selObjTextOf(m_pDocument);
}

void FileView::setSelObjText(QString text)
{
    EditObjectView::setSelObjTextOf(m_pDocument, text);
    updateShow();
}

// ---- property maps of the first selected object -----------------------------

CObjBase* FileView::firstSelected(int type, bool exclude) const
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    // The buffer counts from 1, and it is asked only when something is selected.
    CObjBase* first = sel->GetCount() > 0 ? sel->GetObjectPtr(1) : nullptr;
    // exclude turns the type test round. With TYPE_IMAGE and false, only an image is returned;
    // with true, anything but an image. A first object that does not qualify gives null, even if a
    // later one in the selection would.
    return first && (first->getType() == type) != exclude ? first : nullptr;
}

void FileView::applyKeepingCentre(CObjBase* obj, QVariantMap value)
{
    // New text or fill settings can change an object's size and with it the selection's middle.
    // The centre is therefore noted before the change and restored after it: if it goes from (10,
    // 0) to (14, 0), the selection is moved by (-4, 0). The buffer is moved directly, without the
    // edge test in offset. The centre and the move concern the whole selection, not just obj.
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    obj->setProperty(value, true);
    float nx = 0, ny = 0;
    sel->GetCenterPos(nx, ny);
    sel->Offset(cx - nx, cy - ny);
}

QVariantMap FileView::getTextPropery()
{
    return EditObjectView::selPropertyOf(m_pDocument, {CObjBase::TYPE_TEXT}, false);
}

void FileView::setTextPropery(QVariantMap value)
{
    if (CObjBase* obj = firstSelected(CObjBase::TYPE_TEXT, false)) {
        applyKeepingCentre(obj, value);
        // Fitted after the centre is restored, since the new text may be larger than the old one.
        EditObjectView::fitSelectionToField(m_pDocument->getSelectBuffer());
    }
    updateShow();
}

QVariantMap FileView::getBarcodePropery()
{
    return EditObjectView::selPropertyOf(m_pDocument, {CObjBase::TYPE_BARCODE}, false);
}

void FileView::setBarcodePropery(QVariantMap value)
{
    // The present properties are passed along with the new ones, so the helper can see what was
    // changed.
    if (CObjBase* obj = firstSelected(CObjBase::TYPE_BARCODE, false))
        EditObjectView::applyBarcodeEdit(obj, obj->getProperty(), value);
    updateShow();
}

QVariantMap FileView::getImagePropery()
{
    return EditObjectView::selPropertyOf(m_pDocument, {CObjBase::TYPE_IMAGE}, false);
}

void FileView::setImagePropery(QVariantMap value)
{
    if (CObjBase* obj = firstSelected(CObjBase::TYPE_IMAGE, false))
        obj->setProperty(value, true);
    updateShow();
}

QVariantMap FileView::getFillPropery()
{
    return EditObjectView::selPropertyOf(m_pDocument, {CObjBase::TYPE_IMAGE}, true);
}

void FileView::setFillPropery(QVariantMap value)
{
    // Applies to any first object that is not an image, the same choice getFillPropery makes when
    // reading.
    if (CObjBase* obj = firstSelected(CObjBase::TYPE_IMAGE, true))
        applyKeepingCentre(obj, value);
    updateShow();
}

// ---- documents and files ----------------------------------------------------

QList<OneGroup> FileView::releaseGroups()
{
    // Dissolves the groups of the document's objects and returns them, so that a caller can bring
    // them back with restoreGroups. The manager reports the dissolved groups inside a variant map;
    // if there were none, the list is empty.
    const QVariantMap map = GroupManage::getInstance()->unGroup(m_pDocument->getObjList(0));
    QList<OneGroup> groups;
    for (const QVariant& v : map.value(GroupKey::GroupDelGroupList).toList())
        groups.append(v.value<OneGroup>());
    return groups;
}

void FileView::restoreGroups(const QList<OneGroup>& groups)
{
    // The members are stored as plain numbers and turned back into pointers here. This is valid
    // only while those same objects are still alive, which is why openFile calls it solely when
    // the document was kept.
    for (const OneGroup& g : groups) {
        QList<CObjBase*> members;
        for (qint64 a : g.m_listObj)
            members.append(reinterpret_cast<CObjBase*>(quintptr(a)));
        GroupManage::getInstance()->createGroup(members);
    }
}

void FileView::clearDocument()
{
    // The released groups are not kept, as their objects are deleted on the next line. The order
    // matters: the manager would otherwise hold addresses of deleted objects.
    releaseGroups();
    m_pDocument->clear();
}

OpenResult FileView::openFile(QString path)
{
    // The groups go with the objects the file replaces; they come back when
    // the file cannot be read and the document stays as it was.
    const QList<OneGroup> groups = releaseGroups();
    QVariantMap header;
    QString error;
    const bool hasObjects = m_pDocument->open(path, header, &error);
    // Only no objects together with an error counts as a failure. A file without objects and
    // without an error is a valid empty document and is reported as opened.
    if (!hasObjects && !error.isEmpty()) {
        restoreGroups(groups);
        updateShow();
        return OpenResult::Kept;
    }
    // Reached only when the file has replaced the document; after a failure the earlier file name
    // stays in force.
    m_strCurFile = path;
    updateShow();
    // Opened, less a 3D model that could not be put back (the error says
    // which): not a success the caller may pass over.
    return error.isEmpty() ? OpenResult::Opened : OpenResult::Incomplete;
}

bool FileView::delFile(QString path)
{
    return QFile::remove(path);
}
