#include <QtTest>

#include "common/document_facadefixture.h"
#include "jobs/paramblocks.h"
#include "link/devscanner.h"

// The facade's machine actions reach the one implementation of each, with
// the facade's own state: its preview flag, its settings store, its
// discovery and the motor block it sends.
class TestFacadeMachine : public QObject
{
    Q_OBJECT

private slots:
    void motorTestStartStopsTheFacadesPreview();
    void returnToZeroSendsTheMotorBlockFirst();
    void connectTypeKeptEqualEverywhere();
    void refusedLaserOnLeavesItsReason();
    void zBeforeAnyReport();
};

namespace {

QList<QByteArray> waiting(SerialControl* link)
{
    QList<QByteArray> out;
    const int n = link->getCurWaitSendData();
    for (int i = 0; i < n; ++i)
        out << link->slotAt(link->readIndex() + i).cmd;
    return out;
}

} // namespace

void TestFacadeMachine::motorTestStartStopsTheFacadesPreview()
{
    FacadeFixture f;
    f.view->getJobRunner()->m_bPreview = true;
    f.view->motorTestStart(100);
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("1205"), QByteArray::fromHex("120800000064")}));
    QVERIFY(!f.view->isPreview());
    QVERIFY(!f.view->getJobRunner()->m_bPreview);
}

void TestFacadeMachine::returnToZeroSendsTheMotorBlockFirst()
{
    FacadeFixture f;
    f.view->motor1ReturnZero();
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("100A") + ParamBlocks::motorMoveBlockFromSettings(),
                                QByteArray::fromHex("120C")}));
}

void TestFacadeMachine::connectTypeKeptEqualEverywhere()
{
    FacadeFixture f;
    QCOMPARE(f.view->getConnectType(), 2);
    f.view->setConnectType(3);
    QCOMPARE(f.view->getConnectType(), 3);
    QCOMPARE(f.view->getSerialControl()->getCommniType(), 3);
    QCOMPARE(f.view->getDevScanner()->connectType(), 3);
    QCOMPARE(f.params.readParam(QStringLiteral("MAIN/connectType")).toInt(), 3);

    // A facade made later starts from the stored type.
    Document other;
    EditObjectView again(&other, &f.params);
    QCOMPARE(again.getConnectType(), 3);
    QCOMPARE(again.getSerialControl()->getCommniType(), 3);
    QCOMPARE(again.getDevScanner()->connectType(), 3);
}

void TestFacadeMachine::refusedLaserOnLeavesItsReason()
{
    FacadeFixture f;
    GlobalCfg::getInstance()->m_strErrReason.clear();
    const OpResult refused = f.view->laserOn(80, 50, 10);
    QVERIFY(!refused);
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, refused.reason);
    QVERIFY(!refused.reason.isEmpty());
    QCOMPARE(f.view->getSerialControl()->getCurWaitSendData(), 0);

    QVERIFY(f.view->laserOn(20, 50, 0));
    QCOMPARE(waiting(f.view->getSerialControl()), QList<QByteArray>{QByteArray::fromHex("12024E2001F4FFFFFFFF")});
}

void TestFacadeMachine::zBeforeAnyReport()
{
    FacadeFixture f;
    f.params.setParam(QStringLiteral("MOTOR/motor2PulseMM"), 400.0);
    GlobalCfg::getInstance()->setMotorCurZAxis(7.5);
    QVERIFY(!f.view->getParamZMM());
    QCOMPARE(GlobalCfg::getInstance()->motorCurZAxis(), 7.5);
    QCOMPARE(waiting(f.view->getSerialControl()), QList<QByteArray>{QByteArray::fromHex("111C")});
}

QTEST_MAIN(TestFacadeMachine)
#include "tst_facademachine.moc"
