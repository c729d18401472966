/*
 * Builds the standard test marks and answers, before anything is replaced, whether one may be
 * started. The box functions work out how much room a test takes without adding anything to the
 * scene, and testJobRefusal turns the job runner's check of such a box into a message, empty when
 * the job may start. Each create function then runs the same frame: beginTestJob empties the
 * document or refuses, the objects are added, and endTestJob remembers them. That remembered list,
 * m_listTestJobObjs, lets the next test replace the last one without the caller having to pass
 * bDiscard.
 */
#include "document/facade/editobjectview.h"

#include <QCoreApplication>
#include <QPointF>

#include <memory>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"

// Standard marks for setting up a machine. Each replaces the document with
// its test objects; sizes are device mm around the field centre (Y up).

namespace {
constexpr char kFocusDepthDrawing[] = "other/FocusDepthTest.dxf"; // under the application folder
constexpr int kLensLabelHeight = 5;
constexpr int kCameraLabelHeight = 20;
constexpr int kLensLabelMinSize = 30;
constexpr float kFocusCircleRadius = 5; // mm, the adjust-focus test's circle

float fieldWidth()
{
    return float(GlobalCfg::getInstance()->m_nDevWidth);
}

// Pen 0 with the test's values; stored as single-precision reals.
QVariantMap objectParams(Document* doc, const QVariantMap& values)
{
    // Starts from a copy, so the pen itself keeps its values; only the object given this map
    // through setMarkProperty is marked with the test's. Keys not in values, such as pulseWidth in
    // the lens test, keep what pen 0 holds.
    QVariantMap p = doc->getPenParam(0);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        p.insert(it.key(), float(it.value().toDouble()));
    return p;
}
}

NM_RECT EditObjectView::centredBox(float width, float height)
{
    // Y points up, so the top is the positive edge: 10 x 4 gives left -5, right 5, top 2, bottom
    // -2.
    NM_RECT b;
    b.fLeft = -width / 2;
    b.fRight = width / 2;
    b.fTop = height / 2;
    b.fBottom = -height / 2;
    return b;
}

namespace {
// Where the camera test's number `corner` (0 top-left, then clockwise) goes:
// the offset that puts a label whose own box is b just outside that corner
// of the square of half side s, 5 mm off each edge.
QPointF cameraLabelOffset(int corner, int s, const NM_RECT& b)
{
    // Each offset cancels the label's own edge that faces the square, so the label may lie
    // anywhere beforehand. With s = 25 and a label whose right edge is 8 and bottom edge -10,
    // corner 0 gives (-38, 40): the right edge lands on -30 and the bottom on 30, both 5 mm
    // outside the square's corner at (-25, 25).
    switch (corner) {
    case 0: return QPointF(-s - 5 - b.fRight, s + 5 - b.fBottom);
    case 1: return QPointF(s + 5 - b.fLeft, s + 5 - b.fBottom);
    case 2: return QPointF(s + 5 - b.fLeft, -s - 5 - b.fTop);
    default: return QPointF(-s - 5 - b.fRight, -s - 5 - b.fTop);
    }
}

// The focus-depth drawing as loaded, before it is scaled to the field.
void loadFocusDepthDrawing(CObjVector* obj)
{
    // The folder and the relative name are joined with nothing between them, so the property's
    // value has to end in a path separator.
    const QString folder = qApp->property(AppProperty::ClientParamPath).toString();
    obj->LoadFile(folder + QLatin1String(kFocusDepthDrawing), 0);
    const double w = fieldWidth();
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), 1);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("VectorRectX"), 0);
    map.insert(QStringLiteral("VectorRectY"), 0);
    // A fifth of the field width for now; createFocusDepthTest stretches the drawing to the full
    // width afterwards, and focusDepthTestBox works out the same stretch.
    map.insert(QStringLiteral("VectorRectWidth"), w * 0.2);
    map.insert(QStringLiteral("VectorRectHeight"), w * 0.2);
    obj->setProperty(map, true);
}

// Shared by cameraRectTestBox and createCameraRectTest, so that the numbers measured are the
// numbers drawn; the index is also the corner passed to cameraLabelOffset.
const QString kCameraLabels[4] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4")};
} // namespace

NM_RECT EditObjectView::cameraRectTestBox(int size)
{
    // Starts as the bare square and only grows, by the box of each number once it is placed. For
    // size 50 and numbers 8 wide and 20 high, the square reaches 25 each way, the numbers reach 25
    // + 5 + 8 = 38 sideways and 25 + 5 + 20 = 50 up and down, so the box ends up 76 x 100.
    NM_RECT box = centredBox(size, size);
    const int s = size / 2;
    // The numbers' sizes come from the font: each is laid out once aside,
    // in no scene, and thrown away (its name taken back).
    for (int i = 0; i < 4; ++i) {
        const int names = m_pDocument->m_nObjCount;
        std::unique_ptr<CObjText> label(m_pDocument->createObjText());
        m_pDocument->m_nObjCount = names;
        if (!label)
            continue;
        // Must be the same properties that addTestLabel applies, otherwise the box checked here
        // would differ from what is drawn.
        QVariantMap map = testLabelProperties(kCameraLabels[i], kCameraLabelHeight);
        label->setProperty(map, true);
        NM_RECT b;
        label->GetBoundingBox(b);
        const QPointF d = cameraLabelOffset(i, s, b);
        box.fLeft = qMin(box.fLeft, float(b.fLeft + d.x()));
        box.fRight = qMax(box.fRight, float(b.fRight + d.x()));
        box.fTop = qMax(box.fTop, float(b.fTop + d.y()));
        box.fBottom = qMin(box.fBottom, float(b.fBottom + d.y()));
    }
    return box;
}

NM_RECT EditObjectView::adjustFocusTestBox()
{
    // Twice the radius that createAdjustFocusTest draws with, so 10 x 10 mm; both use one constant
    // and cannot drift apart.
    return centredBox(2 * kFocusCircleRadius, 2 * kFocusCircleRadius);
}

NM_RECT EditObjectView::focusDepthTestBox()
{
    // The drawing is loaded once aside, in no scene, and thrown away (its
    // name taken back); the test scales it to the field width.
    const int names = m_pDocument->m_nObjCount;
    std::unique_ptr<CObjVector> drawing(m_pDocument->createObjVector());
    m_pDocument->m_nObjCount = names;
    if (!drawing)
        return centredBox(0, 0);
    loadFocusDepthDrawing(drawing.get());
    NM_RECT b;
    drawing->GetBoundingBox(b);
    const float w = b.fRight - b.fLeft;
    const float h = b.fTop - b.fBottom;
    // Written as a negated test so that a width that is not a number is caught too; dividing by it
    // below would spoil the height. The box then keeps the size as loaded, as the test does not
    // scale such a drawing either.
    if (!(w > 0))
        return centredBox(w, h);
    const float fw = fieldWidth();
    // The height follows the width's factor: a drawing loaded at 22 x 11 on a field 110 wide is
    // checked as 110 x 55.
    return centredBox(fw, h * (fw / w));
}

QString EditObjectView::testJobRefusal(const NM_RECT& box)
{
    // The box should come from the box function that belongs to the test; a caller that already
    // has a start result uses the other overload directly.
    return testJobRefusal(m_pJobRunner->startCheck(box), box);
}

QString EditObjectView::testJobRefusal(int startResult, const NM_RECT& box) const
{
    // An empty string means the job may start, and anything else is the text to show. The box is
    // used only for -1, where its size is set against the field's. Codes without a case of their
    // own share the general message.
    switch (startResult) {
    case 0:
        return QString();
    case -2:
        return tr("设备未连接，测试未开始");
    case -1: {
        const GlobalCfg* cfg = GlobalCfg::getInstance();
        return tr("测试图形 %1 x %2 mm 超出加工范围 %3 x %4 mm，测试未开始")
            .arg(double(box.fRight - box.fLeft), 0, 'f', 1)
            .arg(double(box.fTop - box.fBottom), 0, 'f', 1)
            .arg(cfg->m_nDevWidth)
            .arg(cfg->m_nDevHeight);
    }
    case -4: // the pen file cannot be read: its reason
        return GlobalCfg::getInstance()->m_strErrReason + QLatin1Char('\n') + tr("测试未能开始");
    default:
        return tr("测试未能开始");
    }
}

bool EditObjectView::canReplaceWithTestJob() const
{
    // True for an empty document or for one holding just the last test's objects. With equal
    // counts, finding each object in the remembered list is enough, and their order does not
    // matter. The remembered addresses are only compared here, never followed, so one whose object
    // is gone does no harm.
    const QList<CObjBase*> objs = m_pDocument->getObjList(0);
    if (objs.isEmpty())
        return true;
    // The document still holds exactly what the last test job left there.
    if (objs.size() != m_listTestJobObjs.size())
        return false;
    for (CObjBase* o : objs) {
        if (!m_listTestJobObjs.contains(o))
            return false;
    }
    return true;
}

bool EditObjectView::beginTestJob(bool bDiscard, bool clearUndo)
{
    // A refusal comes before any change, so on false the document, file name and undo history are
    // as they were. bDiscard skips the question altogether.
    if (!bDiscard && !canReplaceWithTestJob())
        return false;
    // The list names objects that the clear below deletes, so it is dropped first; endTestJob
    // fills it anew.
    m_listTestJobObjs.clear();
    // Objects deleted here take the undo commands that name them along
    // (Document::objectsDeleted), the lens test's kept history included.
    m_pDocument->clear();
    // The test job is not the user's document: a later save must ask for a name.
    m_strCurFile.clear();
    // The receiver learns from clearUndo whether the undo history should go as well: only the lens
    // test passes false.
    emit testJobReplacedDocument(clearUndo);
    return true;
}

void EditObjectView::endTestJob()
{
    // Has to run after the last object is added. One added later would make the counts in
    // canReplaceWithTestJob differ, and the next test would be refused unless the caller discards.
    m_listTestJobObjs = m_pDocument->getObjList(0);
    m_pDocument->getSelectBuffer()->Clear();
    updateShow();
}

CObjVector* EditObjectView::newTestVector(float fillMode, float fillSpace, float fillAngle)
{
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return nullptr;
    // Returns an object that has its fill settings but no shape and is not yet in the document:
    // the caller appends the outline and hands it to addObjItem. Null when the object cannot be
    // created.
    const double w = fieldWidth();
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), fillMode);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("VectorRectX"), 0);
    map.insert(QStringLiteral("VectorRectY"), 0);
    map.insert(QStringLiteral("VectorRectWidth"), w * 0.2);
    map.insert(QStringLiteral("VectorRectHeight"), w * 0.2);
    // Zero means "not given" for both spacing and angle: the key is left out and the object keeps
    // its own value. The motor line passes 0.1 and 90, the plain squares 0 and 0.
    if (fillSpace > 0)
        map.insert(QStringLiteral("FillSpace"), fillSpace);
    if (fillAngle != 0)
        map.insert(QStringLiteral("FillAngle"), fillAngle);
    obj->setProperty(map, true);
    return obj;
}

QVariantMap EditObjectView::testLabelProperties(const QString& text, int height)
{
    QVariantMap map;
    map.insert(QStringLiteral("result"), true);
    map.insert(QStringLiteral("FillMode"), 1);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("FillPadding"), 0);
    map.insert(QStringLiteral("FillSpace"), 0.1);
    map.insert(QStringLiteral("FillAngle"), 0);
    map.insert(QStringLiteral("TextFontName"), QStringLiteral("Arial"));
    map.insert(QStringLiteral("TextLetterSpacing"), 0);
    map.insert(QStringLiteral("TextLineSpacing"), 0);
    map.insert(QStringLiteral("TextFontHeight"), height);
    map.insert(QStringLiteral("Text"), text);
    return map;
}

CObjBase* EditObjectView::addTestLabel(const QString& text, int height, const QVariantMap& markParam)
{
    // Emptying the selection first lets callers measure and move the new label alone through the
    // select buffer; otherwise the previous objects would be moved with it.
    m_pDocument->getSelectBuffer()->Clear();
    CObjText* obj = m_pDocument->createObjText();
    if (!obj)
        return nullptr;
    QVariantMap map = testLabelProperties(text, height);
    obj->setProperty(map, true);
    obj->setMarkProperty(markParam);
    m_pDocument->addObjItem(obj);
    return obj;
}

bool EditObjectView::createLensTest(int size, float freq, float power, float markSpeed, bool bDiscard)
{
    // The mark values are put together before beginTestJob, while the document has not yet been
    // cleared.
    const QVariantMap p = objectParams(
        m_pDocument, {{"power", power}, {"markSpeed", markSpeed}, {"freq", freq}});
    if (!beginTestJob(bDiscard, false))
        return false;
    // Half the side: the square's two centre lines run from -h to h, so for size 100 they cross at
    // the origin and end on the edges at 50.
    const int h = size / 2;
    if (CObjVector* obj = newTestVector(1, 0, 0)) {
        obj->AppendRectangle(size, size, 0, 0);
        obj->AppendLine(-h, 0, h, 0);
        obj->AppendLine(0, -h, 0, h);
        obj->setMarkProperty(p);
        m_pDocument->addObjItem(obj);
    }
    // Smaller squares go without axis labels. For size 100 the X+ label ends at x = 48 and stands
    // 2 mm above the horizontal line; Y+ starts 2 mm right of the vertical line with its top at y
    // = 48.
    if (size >= kLensLabelMinSize) {
        SelectBuffer* sel = m_pDocument->getSelectBuffer();
        NM_RECT b;
        if (addTestLabel(QStringLiteral("X+"), kLensLabelHeight, p)) {
            sel->GetBoundingBox(b);
            sel->Offset(h - 2 - b.fRight, 2 - b.fBottom);
        }
        if (addTestLabel(QStringLiteral("Y+"), kLensLabelHeight, p)) {
            sel->GetBoundingBox(b);
            sel->Offset(2 - b.fLeft, h - 2 - b.fTop);
        }
    }
    endTestJob();
    return true;
}

bool EditObjectView::createRectTest(int size, float freq, float power, float markSpeed, bool bDiscard)
{
    const QVariantMap p = objectParams(
        m_pDocument, {{"power", power}, {"markSpeed", markSpeed}, {"freq", freq}});
    if (!beginTestJob(bDiscard, true))
        return false;
    if (CObjVector* obj = newTestVector(1, 0, 0)) {
        obj->AppendRectangle(size, size, 0, 0);
        obj->setMarkProperty(p);
        m_pDocument->addObjItem(obj);
    }
    endTestJob();
    return true;
}

bool EditObjectView::createFocusDepthTest(float power, float markSpeed, bool bDiscard)
{
    if (!beginTestJob(bDiscard, true))
        return false;
    CObjVector* obj = m_pDocument->createObjVector();
    if (obj) {
        loadFocusDepthDrawing(obj);
        // Unlike the tests that give the object its own mark values, this one writes power and
        // speed into the document's pen that the object uses. The pen's other values are read
        // first and written back unchanged.
        const int pen = obj->m_nPenNumber;
        QVariantMap penMap = m_pDocument->getPenParam(pen);
        penMap.insert(QStringLiteral("power"), power);
        penMap.insert(QStringLiteral("markSpeed"), markSpeed);
        m_pDocument->setPenParam(pen, penMap);
        m_pDocument->addObjItem(obj);
        SelectBuffer* sel = m_pDocument->getSelectBuffer();
        const float sw = sel->GetWidth();
        const float sh = sel->GetHeight();
        // An empty drawing has no width to scale from: left as it is.
        if (sw > 0) {
            const float fw = fieldWidth();
            // The factor is the one focusDepthTestBox used, so the result matches the box that was
            // checked. It has to precede the centring below, which reads the centre of the scaled
            // drawing.
            sel->SetWH(fw, sh * (fw / sw), true);
        }
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        sel->Offset(-cx, -cy);
        emit m_pDocument->selChanged();
        obj->update();
    }
    endTestJob();
    return true;
}

bool EditObjectView::createMotorLineTest(float power, float markPoint, float length, bool bDiscard)
{
    if (!beginTestJob(bDiscard, true))
        return false;
    if (CObjVector* obj = newTestVector(1, 0.1f, 90)) {
        // As in the focus-depth test, the values go into the object's pen: here the power and
        // markPoint, with the rest of the pen kept.
        const int pen = obj->m_nPenNumber;
        QVariantMap penMap = m_pDocument->getPenParam(pen);
        penMap.insert(QStringLiteral("power"), power);
        penMap.insert(QStringLiteral("markPoint"), markPoint);
        m_pDocument->setPenParam(pen, penMap);
        obj->AppendRectangle(length, 1, 0, 0);
        m_pDocument->addObjItem(obj);
        obj->update();
    }
    endTestJob();
    return true;
}

bool EditObjectView::createAdjustFocusTest(float freq, float power, float markSpeed, float pulseWidth,
                                           bool bDiscard)
{
    const QVariantMap p = objectParams(m_pDocument, {{"power", power},
                                                     {"markSpeed", markSpeed},
                                                     {"freq", freq},
                                                     {"pulseWidth", pulseWidth}});
    if (!beginTestJob(bDiscard, true))
        return false;
    // The only test with fill mode 3, and with a spacing half that of the motor line, 0.05 against
    // 0.1.
    if (CObjVector* obj = newTestVector(3, 0.05f, 0)) {
        obj->AppendCircle(0, 0, kFocusCircleRadius);
        obj->setMarkProperty(p);
        m_pDocument->addObjItem(obj);
    }
    endTestJob();
    return true;
}

bool EditObjectView::createCameraRectTest(int size, float freq, float power, float markSpeed,
                                          bool bDiscard)
{
    const QVariantMap p = objectParams(
        m_pDocument, {{"power", power}, {"markSpeed", markSpeed}, {"freq", freq}});
    if (!beginTestJob(bDiscard, true))
        return false;
    if (CObjVector* obj = newTestVector(1, 0, 0)) {
        obj->AppendRectangle(size, size, 0, 0);
        obj->setMarkProperty(p);
        m_pDocument->addObjItem(obj);
    }
    const int s = size / 2;
    // addTestLabel leaves just the new number selected, so each pass measures and moves one
    // number. cameraLabelOffset is the function cameraRectTestBox measured with, so the numbers
    // land inside the box it returned. A number that cannot be created is skipped in both places.
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    for (int i = 0; i < 4; ++i) {
        if (!addTestLabel(kCameraLabels[i], kCameraLabelHeight, p))
            continue;
        NM_RECT b;
        sel->GetBoundingBox(b);
        const QPointF d = cameraLabelOffset(i, s, b);
        sel->Offset(float(d.x()), float(d.y()));
    }
    endTestJob();
    return true;
}
