#pragma once

#include <QByteArray>
#include <QPointF>
#include <QVector>

#include <functional>

class SimTestClient;

// Marking records and job streams as the program sends them, for tests of
// the simulated machine.
namespace SimJobs {

QByteArray record(int opcode, int high, int low);
// Form 2: a 32-bit value in two halves.
QByteArray value(int opcode, qint32 v);
// n records: pen parameters, then marks around a small square, ending with
// the end-of-data record (none for n = 0).
QByteArray filler(int n);
// Parameter records for a 100 mm field: mark speed in mm/s, power in %.
QByteArray pen(double markSpeedMm, double powerPercent, int fieldMm = 100);
// A closed outline through the points (virtual units): jump to the first,
// marks to the others and back.
QByteArray outline(const QVector<QPointF>& points);
QByteArray end();

// Streams a job the way the program does: blocks of 1000 records with
// their index, the start command after the fourth block (after the end
// block for jobs of 3999 records or fewer), a progress read after every
// twentieth block once started, and the end block. Every command waits
// for its answer. afterBlock runs after each data block is answered.
struct StreamResult
{
    int dataBlocks = 0;
    int startAfterBlocks = -1; // data blocks answered before the start command; -1: after the end block
    bool ok = true;
};
StreamResult stream(SimTestClient& client, const QByteArray& records, quint8 mode = 0,
                    const std::function<void(int)>& afterBlock = {});
// Preview blocks (no end block), the start after the second block or at the end.
bool streamPreview(SimTestClient& client, const QByteArray& records, bool start);

} // namespace SimJobs
