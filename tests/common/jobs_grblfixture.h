#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTest>

#include "jobs/records/markdata.h"
#include "objects/cobjbase.h"

class Document;
class CObjImageOutline;

// An object whose marking data is exactly what the test gives it: a path
// list (virtual, item-relative), a polygon list, or no data type at all.
class FixedDataObj : public CObjBase
{
public:
    explicit FixedDataObj(int type = TYPE_VECTOR);

    QVariantMap getAllData() override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    QRectF boundingRect() const override { return QRectF(0, 0, 1, 1); }

    QString m_strKind;          // "DataFillType"; empty: key left out
    QList<QPainterPath> m_paths; // "DEF_DATA_ALL"
    QList<QPolygonF> m_polys;    // "DataFill" of a polygon list
    bool m_bNullPointer = false; // hand a null pointer instead of the list
};

// Adds obj to the document's scene at a scene position and leaves nothing
// selected, so that every object is marked.
void placeInDocument(Document& doc, CObjBase* obj, QPointF scenePos);
// A combined-image object holding an 8-bit picture (byte 0 marks), s mm per
// pixel, its scene rectangle starting at scenePos.
CObjImageOutline* addRasterImage(Document& doc, const QImage& grey, QPointF scenePos, float mmPerPixel);
// An 8-bit picture w x h, white, with rows of black runs: runs[r] lists
// (first column, last column) pairs.
QImage runsPicture(int w, int h, const QList<QList<QPair<int, int>>>& runs);

// Pixel and path coordinates of a 100 mm field (real 1000, virtual 65535),
// as the machine receives them.
qint32 pixelX(double left, int c, float s);
qint32 pixelY(double top, int r, float s);
qint32 pathX(double posX, double px);
qint32 pathY(double posY, double py);

// Opcodes of a record list, for compact comparisons.
QList<int> opcodes(const MarkDataList& records);
// The records without the pen parameter records (opcodes 3 to 15).
MarkDataList withoutParams(const MarkDataList& records);
// Where a sub-list occurs in a list; -1 when it does not.
int indexOfRun(const MarkDataList& list, const MarkDataList& run, int from = 0);
char* markDataText(const MarkDataList& records);

// QCOMPARE of record lists prints the records.
namespace QTest {
template <>
char* toString(const MarkDataList& records);
} // namespace QTest
