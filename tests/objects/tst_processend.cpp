// The process's end: a large drawing kept as read is let go with the
// process instead of being freed record by record, and only then.
#include <QtTest>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

#include "app/services/processend.h"
#include "bench/benchdxf.h"
#include "common/import_dxffixture.h"
#include "common/objects_kindfield.h"
#include "import/dxf/dxfcfg.h"
#include "objects/cobjvector.h"

namespace {

// Bytes the heap has handed out and not had back.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// The heap in use that deleting a freshly imported drawing (kept as read)
// gives back.
qint64 freedByDeleting(const QString& path)
{
    auto* obj = new CObjVector;
    putOnField(obj);
    if (!obj->LoadFile(path, 0) || !obj->outlineDeferred()) {
        delete obj;
        return -1;
    }
    const qint64 before = heapInUse();
    delete obj;
    return before - heapInUse();
}

} // namespace

class TestProcessEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void heldOnlyAtTheEnd();
    void drawingLetGoWithTheProcess();
};

void TestProcessEnd::initTestCase()
{
    initField(100);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
}

void TestProcessEnd::heldOnlyAtTheEnd()
{
    QVERIFY(!ProcessEnd::ending());
    auto counted = [](int& gone) { return std::shared_ptr<int>(new int(0), [&gone](int* p) { ++gone, delete p; }); };
    int goneBefore = 0;
    ProcessEnd::keep(counted(goneBefore));
    QCOMPARE(goneBefore, 1);
    // Held by others too: released here, freed where the last one goes.
    int goneShared = 0;
    std::shared_ptr<int> other = counted(goneShared);
    ProcessEnd::keep(other);
    QCOMPARE(goneShared, 0);
    other.reset();
    QCOMPARE(goneShared, 1);
    ProcessEnd::keep(nullptr);
}

void TestProcessEnd::drawingLetGoWithTheProcess()
{
    QTemporaryDir dir;
    int entities = 0;
    const QString path = DxfFixture::write(dir, "large.dxf", BenchDxf::drawing(1, entities));
    // Before the end a deleted drawing gives its records back, megabytes of
    // them; at the end (everything written) only the item itself goes.
    const qint64 before = freedByDeleting(path);
    QVERIFY2(before > 4 * 1024 * 1024, qPrintable(QString::number(before)));
    ProcessEnd::begin();
    QVERIFY(ProcessEnd::ending());
    const qint64 atEnd = freedByDeleting(path);
    QVERIFY2(atEnd >= 0 && atEnd < before / 20, qPrintable(QStringLiteral("%1 of %2").arg(atEnd).arg(before)));
    int gone = 0;
    ProcessEnd::keep(std::shared_ptr<int>(new int(0), [&gone](int* p) { ++gone, delete p; }));
    QCOMPARE(gone, 0);
}

QTEST_MAIN(TestProcessEnd)
#include "tst_processend.moc"
