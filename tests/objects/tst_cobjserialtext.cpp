/*
 * Checks a text object whose text is a running number that moves on with each marking job.
 * Properties set the range, step, current value and fixed parts. Each call of getAllData hands
 * over the outlines of the value shown and then steps to the next, so the order of reading the
 * text and building the job matters throughout. The same stepping is checked for a copy and for a
 * job built on a second thread.
 */
#include <QtTest>

#include <QThread>

#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "objects/cobjserialtext.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

class TestCObjTextSerial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sequence_data();
    void sequence();
    void copyCountsOnItsOwn();
    void jobOnWorkerThread();

private:
    // Only font and height are given, so the start, end, step and current value keep their
    // defaults unless a test adds them.
    QVariantMap baseMap() const
    {
        return {{KindKey::TextFontName, m_family}, {KindKey::TextFontHeight, 4.0f}};
    }
    QString m_family;
};

void TestCObjTextSerial::initTestCase()
{
    m_family = registerTestFont();
    QVERIFY(!m_family.isEmpty());
    initField(100);
}

void TestCObjTextSerial::sequence_data()
{
    QTest::addColumn<QVariantMap>("setup");
    QTest::addColumn<QStringList>("marked"); // text handed over by each job, in order
    QTest::addColumn<QString>("after");      // text shown after the last job

    // The number is padded to the digits of the end value: the default end of 1000 gives four, an
    // end of 50 gives two.
    QTest::newRow("defaults") << QVariantMap{} << QStringList{"0001", "0002", "0003"} << "0004";
    QTest::newRow("wrap at the end")
        << QVariantMap{{KindKey::SerialCurNum, 1000}} << QStringList{"1000"} << "0001";
    // 3 - 2 = 1 is still in range, but 1 - 2 = -1 lies below the start of 1, so the count goes on
    // from the end value, 50.
    QTest::newRow("counting down wraps to the end")
        << QVariantMap{{KindKey::SerialEndNum, 50}, {KindKey::SerialCurNum, 3}, {KindKey::SerialStepNum, -2}}
        << QStringList{"03", "01"} << "50";
    QTest::newRow("step 0") << QVariantMap{{KindKey::SerialStepNum, 0}, {KindKey::SerialCurNum, 12}}
                            << QStringList{"0012", "0012"} << "0012";
    QTest::newRow("prefix and suffix")
        << QVariantMap{{KindKey::SerialStartFix, "AB-"}, {KindKey::SerialEndFix, "/X"},
                       {KindKey::SerialEndNum, 99}, {KindKey::SerialCurNum, 7}}
        << QStringList{"AB-07/X"} << "AB-08/X";
    QTest::newRow("end 0: no leading zero")
        << QVariantMap{{KindKey::SerialStartNum, 0}, {KindKey::SerialEndNum, 0}, {KindKey::SerialCurNum, 0}}
        << QStringList{"0"} << "0";
    // The minus sign takes one of the four places, which leaves three digits: -5 becomes "-005",
    // not "-0005".
    QTest::newRow("negative value, sign inside the width")
        << QVariantMap{{KindKey::SerialStartNum, -5}, {KindKey::SerialCurNum, -5}} << QStringList{"-005"} << "-004";
    QTest::newRow("current beyond the end is pulled back")
        << QVariantMap{{KindKey::SerialCurNum, 5000}} << QStringList{"1000"} << "0001";
    // The range from 20 to 10 is empty. The end value is shown, and it stays there however many
    // jobs are built.
    QTest::newRow("start above end marks the end")
        << QVariantMap{{KindKey::SerialStartNum, 20}, {KindKey::SerialEndNum, 10}} << QStringList{"10", "10"} << "10";
}

void TestCObjTextSerial::sequence()
{
    QFETCH(QVariantMap, setup);
    QFETCH(QStringList, marked);
    QFETCH(QString, after);

    CObjTextSerial obj;
    putOnField(&obj);
    QVariantMap map = baseMap();
    // Inserting replaces an existing key, so a row can override the base values as well as add to
    // them.
    for (auto it = setup.cbegin(); it != setup.cend(); ++it)
        map.insert(it.key(), it.value());
    obj.setProperty(map, true);

    for (const QString& expected : marked) {
        // Read before the job is built, since getAllData already moves the text on to the next
        // number.
        QCOMPARE(obj.getText(), expected);
        // Kept as a copy because the object lays out the next number during getAllData, while the
        // job must still hold these outlines.
        const QList<QPainterPath> shown = obj.m_listPath;
        QCOMPARE(shown.size(), QString(expected).remove(QLatin1Char(' ')).size());
        const QVariantMap data = obj.getAllData();
        const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
        QVERIFY(list);
        // Hatch and glyph per character ("FillMode" 3): the glyphs of the value marked.
        QCOMPARE(list->size(), 2 * shown.size());
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(list->at(2 * i + 1), shown.at(i));
    }
    QCOMPARE(obj.getText(), after);
    QCOMPARE(obj.getProperty().value(KindKey::Text).toString(), after);
}

void TestCObjTextSerial::copyCountsOnItsOwn()
{
    CObjTextSerial obj;
    putOnField(&obj);
    QVariantMap map = baseMap();
    map.insert(KindKey::SerialCurNum, 41);
    obj.setProperty(map, true);
    // The scoped pointer deletes the clone, which belongs to the caller. The source holds 41 at
    // this point, and from here on the two counters must not affect each other.
    QScopedPointer<CObjTextSerial> copy(static_cast<CObjTextSerial*>(obj.cloneObj(nullptr)));
    QCOMPARE(copy->getType(), int(CObjBase::TYPE_SERIAL));
    obj.getAllData();
    QCOMPARE(obj.getProperty().value(KindKey::SerialCurNum).toInt(), 42);
    QCOMPARE(copy->getProperty().value(KindKey::SerialCurNum).toInt(), 41);
    // The clone steps from its own 41 to 42. Had it shared the source's counter, the source would
    // now show 43.
    copy->getAllData();
    QCOMPARE(copy->getText(), QString("0042"));
    QCOMPARE(obj.getProperty().value(KindKey::SerialCurNum).toInt(), 42);
}

// A job built on a worker thread advances the number; the new layout is done
// on the object's own thread while that thread keeps its event loop running.
void TestCObjTextSerial::jobOnWorkerThread()
{
    CObjTextSerial obj;
    putOnField(&obj);
    QVariantMap map = baseMap();
    obj.setProperty(map, true);

    // Stays -1 when the worker finds no list, so that case can be told from an empty one.
    int handedOver = -1;
    QThread* worker = QThread::create([&] {
        const QVariantMap data = obj.getAllData();
        const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
        handedOver = list ? list->size() : -1;
    });
    QEventLoop loop;
    // Connected before the start, so a worker that ends at once can't finish unnoticed.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Ends the wait after ten seconds if the worker hangs; the isFinished check then tells a
    // timeout from a normal end. Blocking in wait() instead would stop the event loop that the new
    // layout depends on.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(worker->isFinished());
    delete worker;
    // "0001" has four characters, each with a hatch path and a glyph path. The eight paths belong
    // to the old number, while the object already shows the next.
    QCOMPARE(handedOver, 8);
    QCOMPARE(obj.getText(), QString("0002"));
    QCOMPARE(obj.m_listPath.size(), 4);
}

QTEST_MAIN(TestCObjTextSerial)
#include "tst_cobjserialtext.moc"
