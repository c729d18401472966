#include <QtTest>

#include <QThread>

#include "jobs/records/markdata.h"
#include "jobs/records/markdatapool.h"

class TestMarkDataPool : public QObject
{
    Q_OBJECT
private slots:
    // First: it needs a pool that has kept no blocks yet.
    void reservedBlocksServeTheFirstJob();
    void listsBuiltOnWorkersFreedElsewhere();
    void memoryReturnsWhenListsAreGone();
};

void TestMarkDataPool::listsBuiltOnWorkersFreedElsewhere()
{
    MarkDataPool& pool = MarkDataPool::instance();
    const size_t base = pool.liveCount();
    // Four workers fill lists at once (the 3D builder's thread and the GUI
    // thread share the pool); the lists are checked and freed here.
    constexpr int kThreads = 4, kRecords = 200000;
    QList<MarkData> lists[kThreads];
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads << QThread::create([&lists, t] {
            for (int i = 0; i < kRecords; ++i)
                lists[t].append(MarkData(t, i, -i));
        });
        threads.last()->start();
    }
    for (QThread* th : threads) {
        QVERIFY(th->wait(30000));
        delete th;
    }
    QCOMPARE(pool.liveCount(), base + size_t(kThreads) * kRecords);
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(lists[t].size(), kRecords);
        for (int i = 0; i < kRecords; i += 997)
            QCOMPARE(lists[t].at(i), MarkData(t, i, -i));
        // A copy shares, a detached copy owns nodes of its own.
        QList<MarkData> copy = lists[t];
        copy[0].nHigh = 7;
        QCOMPARE(lists[t].at(0).nHigh, 0);
        QCOMPARE(pool.liveCount(), base + size_t(kThreads) * kRecords + size_t(kRecords));
    }
    for (QList<MarkData>& l : lists)
        l.clear();
    QCOMPARE(pool.liveCount(), base);
}

void TestMarkDataPool::memoryReturnsWhenListsAreGone()
{
    MarkDataPool& pool = MarkDataPool::instance();
    if (pool.liveCount() != 0)
        QSKIP("records alive elsewhere in this process");
    constexpr int kBig = 3000000; // 60 MB of records
    {
        QList<MarkData> big;
        for (int i = 0; i < kBig; ++i)
            big.append(MarkData(1, i, i));
        QVERIFY(pool.reservedBytes() >= kBig * sizeof(MarkData));
    }
    // Some blocks stay for the next job; the rest went back.
    const size_t kept = pool.reservedBytes();
    QVERIFY2(kept <= 32 * 1024 * 1024, qPrintable(QString::number(kept)));
    // Kept slots are handed out again, and a list larger than them grows on.
    QList<MarkData> again;
    for (int i = 0; i < kBig; ++i)
        again.append(MarkData(2, i, -i));
    QCOMPARE(again.at(kBig - 1), MarkData(2, kBig - 1, 1 - kBig));
    QCOMPARE(again.at(0), MarkData(2, 0, 0));
    QCOMPARE(pool.liveCount(), size_t(kBig));
}

void TestMarkDataPool::reservedBlocksServeTheFirstJob()
{
    MarkDataPool& pool = MarkDataPool::instance();
    QCOMPARE(pool.reservedBytes(), size_t(0));
    pool.reserveInBackground();
    pool.reserveInBackground(); // once per process
    // 15 blocks of 2 MiB, each holding whole records only.
    constexpr size_t kBlock = (size_t(2) << 20) / sizeof(MarkData) * sizeof(MarkData);
    QTRY_COMPARE(pool.reservedBytes(), 15 * kBlock);
    // A job of 1.2 million records (24 MB) runs through the reserved blocks
    // without asking for more.
    QList<MarkData> job;
    for (int i = 0; i < 1200000; ++i)
        job.append(MarkData(4, i, -i));
    QCOMPARE(pool.reservedBytes(), 15 * kBlock);
    for (int i = 0; i < job.size(); i += 997)
        QCOMPARE(job.at(i), MarkData(4, i, -i));
    job.clear();
    QCOMPARE(pool.liveCount(), size_t(0));
}

QTEST_MAIN(TestMarkDataPool)
#include "tst_markdatapool.moc"
