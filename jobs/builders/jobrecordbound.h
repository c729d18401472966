#pragma once

#include <QString>
#include <QtGlobal>

class CObjBase;
struct JobInput;

// What the link can number: a job goes out in blocks of 1000 records under a
// 16-bit block index, so 65,536 blocks. A job whose records would pass that
// is refused before they are made (the index would wrap, and the machine
// would take later blocks for earlier ones), from an estimate of each
// object's records: a picture's pixel grid, a path's or hatch's points.
namespace JobRecordBound {

constexpr qint64 kMaxBlocks = 65536;
constexpr qint64 kRecordsPerBlock = 1000;
constexpr qint64 kMaxRecords = kMaxBlocks * kRecordsPerBlock;

// An object's records as estimated, and what the figure is made of, for
// the reason (a picture's "8000 × 8000 像素").
struct Estimate
{
    qint64 records = 0;
    QString basis;
};

// The raster a picture (or relief) object would make for the job, from its
// size and DPI, without making it; records 0 for other objects.
Estimate pictureEstimate(CObjBase* obj);
// The records an object's taken data makes: one a pixel of a picture, up to
// two a point of a path or hatch line (a corner record and the mark) and
// one a path (its closing jump), two a point of a cloud; each estimate
// includes the object's parameter and frame records and the job's end.
// Flattened curves come on top: a build that passes the bound all the same
// stops there (the job refused, nothing sent).
Estimate estimate(const JobInput& in);

// The name the reasons give an object: its own, else its kind.
QString objectName(const CObjBase* obj);

// The reason of a refusal: obj's estimate with the records before it pass
// the bound.
QString tooManyRecords(const QString& object, const Estimate& e, qint64 before);
// The reason of an allocation that failed while obj's data or records were
// made.
QString outOfMemory(const QString& object);
// The same for a build that cannot say which object it was at.
QString outOfMemory();

// The bound in force: kMaxRecords, unless a test has set a smaller one.
qint64 maxRecords();
// Tests only: a bound of n records in place of kMaxRecords; -1 restores it.
void setMaxRecordsForTest(qint64 n);

// Whether before records and e more fit in a job.
inline bool fits(qint64 before, const Estimate& e) { return before + e.records <= maxRecords(); }

} // namespace JobRecordBound
