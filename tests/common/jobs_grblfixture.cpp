/*
 * Supplies objects with known marking data and the means to check the records made from them.
 * Tests place a FixedDataObj or a raster image in a document, work out the expected coordinates
 * with pixelX() to pathY(), and search or compare the record lists. The coordinate functions hold
 * only for the field size fixed in the constants below.
 */
#include "jobs_grblfixture.h"

#include <QGraphicsScene>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjimageoutline.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "objects_kindfield.h"

FixedDataObj::FixedDataObj(int type)
{
    setType(type);
    putOnField(this);
}

QVariantMap FixedDataObj::getAllData()
{
    QVariantMap map;
    if (m_strKind.isEmpty())
        return map;
    // The map carries pointers to this object's own lists, so the object must outlive its use.
    // Only the polygon kind goes under DataFill; any other non-empty kind hands over the paths
    // under DataAll.
    map.insert(DataKey::DataFillType, m_strKind);
    if (m_strKind == QLatin1String(DataKey::TypePolygonList))
        map.insert(DataKey::DataFill, dataPtr(m_bNullPointer ? nullptr : &m_polys));
    else
        map.insert(DataKey::DataAll, dataPtr(m_bNullPointer ? nullptr : &m_paths));
    return map;
}

void placeInDocument(Document& doc, CObjBase* obj, QPointF scenePos)
{
    doc.addObjItem(obj);
    obj->setPos(scenePos);
    doc.getSelectBuffer()->Clear();
}

CObjImageOutline* addRasterImage(Document& doc, const QImage& grey, QPointF scenePos, float mmPerPixel)
{
    auto* img = new CObjImageOutline();
    putOnField(img);
    img->m_imgOutline = grey;
    img->m_fByteScal = mmPerPixel;
    placeInDocument(doc, img, scenePos);
    return img;
}

QImage runsPicture(int w, int h, const QList<QList<QPair<int, int>>>& runs)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(255);
    // Both ends of a run are marked: (2, 4) blackens columns 2, 3 and 4. Rows beyond h are
    // dropped, but a run's last column must be below w.
    for (int r = 0; r < runs.size() && r < h; ++r) {
        for (const auto& run : runs.at(r)) {
            for (int c = run.first; c <= run.second; ++c)
                img.scanLine(r)[c] = 0;
        }
    }
    return img;
}

namespace {
// Virtual units per scene unit (65.535) and per mm (655.35), for 1000 scene units across 100 mm.
const float kVirPerReal = 65535.0f / 1000.0f;
const float kVirPerDev = 65535.0f / 100.0f;
} // namespace

qint32 pixelX(double left, int c, float s)
{
    // The pixel offset is worked out in float, the sum in double, and the cast drops the fraction.
    // For left 100, column 10 and 0.1 mm: 6553.5 + 655.35 = 7208.85, giving 7208.
    return qint32(double(kVirPerReal) * left + double(kVirPerDev * (float(c) * s)));
}

qint32 pixelY(double top, int r, float s)
{
    return qint32(double(kVirPerReal) * top + double(kVirPerDev * (float(r) * s)));
}

qint32 pathX(double posX, double px)
{
    // Only the position is scaled; px is already in virtual units.
    return qint32(double(kVirPerReal) * posX + px);
}

qint32 pathY(double posY, double py)
{
    return qint32(double(kVirPerReal) * posY + py);
}

QList<int> opcodes(const MarkDataList& records)
{
    QList<int> out;
    for (const MarkData& r : records)
        out.append(r.nCmd);
    return out;
}

MarkDataList withoutParams(const MarkDataList& records)
{
    MarkDataList out;
    for (const MarkData& r : records) {
        if (r.nCmd < 3 || r.nCmd > 15)
            out.append(r);
    }
    return out;
}

int indexOfRun(const MarkDataList& list, const MarkDataList& run, int from)
{
    // An empty run counts as found at the start position.
    if (run.isEmpty())
        return from;
    for (int i = from; i + run.size() <= list.size(); ++i) {
        if (list.mid(i, run.size()) == run)
            return i;
    }
    return -1;
}

char* markDataText(const MarkDataList& records)
{
    QByteArray text;
    for (const MarkData& r : records)
        text += "{" + QByteArray::number(r.nCmd) + "," + QByteArray::number(r.nHigh) + ","
              + QByteArray::number(r.nLow) + "} ";
    // QTest frees the text of toString() with delete[], which suits qstrdup(); a direct caller has
    // to do the same.
    return qstrdup(text.constData());
}

namespace QTest {
template <>
char* toString(const MarkDataList& records)
{
    return markDataText(records);
}
} // namespace QTest
