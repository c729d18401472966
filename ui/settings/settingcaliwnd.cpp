/*
 * Holds two lists in the same order, nominal and control points, and shows them as the two columns
 * of the table; the index of the point box is the row in both. Moving, jogging, saving and fitting
 * work on the control list, while the nominal one stays as the constructor filled it. A write
 * queues the table packets, and a timer then compares their queue slots with what was sent until
 * endWrite closes the write. The preview and mark buttons run a test square as a job of its own
 * through the editor object, and hideEvent calls SettingsTestJob::restore.
 */
#include "ui/settings/settingcaliwnd.h"
#include "ui_settingcaliwnd.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markmode.h"
#include "link/serialcontrol.h"
#include "ui/settings/fieldcorrection.h"
#include "ui/settings/settingstestjob.h"

namespace {

constexpr int kMoveThird = 5000;         // third field of the move-to-point command
constexpr int kTestFreq = 5000;          // test square: frequency, preview power, mark speed
constexpr int kPreviewTestPower = 100;
constexpr int kTestSpeed = 1000;
constexpr int kStartWaitMs = 500;
constexpr int kWritePollMs = 50;
// Five packets, each sent at most three times with a two-second wait.
constexpr int kWriteGiveUpMs = 35000;
constexpr int kSides[3] = {30, 65, 100}; // mm

// Waits while processing events, each processing call at most 100 ms.
void delayMs(int ms)
{
    // Other handlers can run during the wait, so a caller must not rely on state it read before. A
    // slow handler makes the wait longer than asked.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

QString pairText(double x, double y)
{
    // Six significant digits give 32.5 as "32.5" and 15 as "15", and hide the binary remainder
    // that repeated steps of 0.1 leave behind.
    return QStringLiteral("(%1, %2)").arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6));
}

} // namespace

SettingCaliWnd::SettingCaliWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingCaliWnd)
{
    ui->setupUi(this);
    ui->tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int i = 1; i <= FieldCorrection::kPointCount; ++i)
        ui->cmbPoint->addItem(QString::number(i));
    const std::pair<QPushButton*, double> steps[] = {
        {ui->btnStep1, 0.1}, {ui->btnStep2, 0.2}, {ui->btnStep3, 0.5}, {ui->btnStep4, 1.0}};
    for (const auto& [button, step] : steps) {
        // In C++17 a lambda cannot capture a structured binding, hence the copy.
        const double s = step;
        connect(button, &QPushButton::clicked, this, [this, s] { ui->dspinStep->setValue(s); });
    }
    // One set of nominal positions for the table, the start and the fit: the
    // corners of the three test squares lie at +-15, +-32.5 and +-50 mm.
    const QList<FieldCorrection::PointData> wanted = FieldCorrection::wantedPositions(100);
    for (const FieldCorrection::PointData& p : wanted)
        m_listNominal.append(QPointF(p.x, p.y));
    m_listControl = m_listNominal;
    fillTable();
    m_pWriteTimer = new QTimer(this);
    m_pWriteTimer->setInterval(kWritePollMs);
    connect(m_pWriteTimer, &QTimer::timeout, this, &SettingCaliWnd::checkWritten);
    // Queued, so the slot, which waits for about a second in all, starts only after
    // on_btnClear_clicked has returned.
    connect(this, &SettingCaliWnd::initMove, this, &SettingCaliWnd::initMoveSlot, Qt::QueuedConnection);
}

SettingCaliWnd::~SettingCaliWnd()
{
    delete ui;
}

void SettingCaliWnd::showEvent(QShowEvent* event)
{
    // Taken on the first show that finds one and kept from then on; until then moves, writes and
    // tests return without doing anything.
    if (!m_pEditObject)
        m_pEditObject = editObject();
    if (ParamManage* store = m_pParamManage) {
        // setValue does not emit editingFinished, so loading the boxes does not write the settings
        // back.
        ui->spinPreviewPower->setValue(store->readParam(QLatin1String(SettingKeys::LaserPreviewPower)).toInt());
        ui->spinMarkPower->setValue(store->readParam(QLatin1String(SettingKeys::CaliMarkPower)).toInt());
    }
    SettingPage::showEvent(event);
}

void SettingCaliWnd::hideEvent(QHideEvent* event)
{
    // The counterpart of SettingsTestJob::prepare in prepareTest. It runs on each hide, whether or
    // not a test was started.
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

void SettingCaliWnd::setControlCell(int row)
{
    const QPointF p = m_listControl.value(row);
    // Whole numbers show without decimals, the middle ring its half mm.
    const QString text = pairText(p.x(), p.y());
    // An existing item is reused; after clearContents in fillTable there is none, and the table
    // owns the new one once it is set.
    QTableWidgetItem* item = ui->tableWidget->item(row, 1);
    if (!item) {
        item = new QTableWidgetItem;
        ui->tableWidget->setItem(row, 1, item);
    }
    item->setText(text);
}

void SettingCaliWnd::fillTable()
{
    ui->tableWidget->clearContents();
    // The rows must exist before setItem can place anything in them.
    ui->tableWidget->setRowCount(m_listNominal.size());
    for (int row = 0; row < m_listNominal.size(); ++row) {
        const QPointF n = m_listNominal[row];
        ui->tableWidget->setItem(row, 0, new QTableWidgetItem(pairText(n.x(), n.y())));
        setControlCell(row);
    }
}

void SettingCaliWnd::moveToXY(float x, float y)
{
    if (!m_pEditObject)
        return;
    // The limits are tested before the cast below, which cuts toward zero: -0.4 would otherwise
    // pass as 0 and 65535.6 as 65535.
    const QPointF v = FieldCorrection::toVirtual(x, y);
    if (v.x() < 0 || v.x() > 65535 || v.y() < 0 || v.y() > 65535)
        return; // outside the field: nothing is sent
    m_pEditObject->moveToXY(int(v.x()), int(v.y()), kMoveThird, ui->spinPreviewPower->value());
}

void SettingCaliWnd::moveToCurrent()
{
    // With no point selected the index is -1 and value() gives (0, 0), the centre of the field.
    const QPointF p = m_listControl.value(ui->cmbPoint->currentIndex());
    moveToXY(float(p.x()), float(p.y()));
}

void SettingCaliWnd::jog(double dx, double dy)
{
    const int row = ui->cmbPoint->currentIndex();
    if (row < 0 || row >= m_listControl.size())
        return;
    // With a step of 0.5 the left button (dx = -1) turns a control point of (15, 15) into (14.5,
    // 15), and the cell and the beam follow. The nominal point is untouched, so the distance
    // between the two lists is the correction found by the user.
    const double s = ui->dspinStep->value();
    m_listControl[row] += QPointF(dx * s, dy * s);
    setControlCell(row);
    moveToCurrent();
}

void SettingCaliWnd::on_btnUp_clicked()
{
    jog(0, 1);
}

void SettingCaliWnd::on_btnDown_clicked()
{
    jog(0, -1);
}

void SettingCaliWnd::on_btnLeft_clicked()
{
    jog(-1, 0);
}

void SettingCaliWnd::on_btnRight_clicked()
{
    jog(1, 0);
}

void SettingCaliWnd::on_btnNext_clicked()
{
    const int index = ui->cmbPoint->currentIndex();
    if (index >= ui->cmbPoint->count() - 1)
        return;
    // setCurrentIndex does not emit activated, so the move has to be asked for here. There is no
    // wrap from the last point to the first.
    ui->cmbPoint->setCurrentIndex(index + 1);
    moveToCurrent();
}

void SettingCaliWnd::on_cmbPoint_activated(int)
{
    moveToCurrent();
}

void SettingCaliWnd::resetPoints()
{
    m_listControl = m_listNominal;
}

void SettingCaliWnd::on_btnClear_clicked()
{
    ui->cmbPoint->setCurrentIndex(0);
    // The list is reset first because fillTable reads it.
    resetPoints();
    fillTable();
    if (m_pEditObject)
        m_pEditObject->setCalibration();
    emit initMove();
}

void SettingCaliWnd::initMoveSlot()
{
    delayMs(kStartWaitMs);
    const QPointF first = m_listControl.value(0);
    moveToXY(float(first.x()), float(first.y()));
    delayMs(kStartWaitMs);
    // Read again because the user may have jogged the point during the wait; sending the earlier
    // position would move the beam back from it.
    const QPointF again = m_listControl.value(0);
    moveToXY(float(again.x()), float(again.y()));
}

void SettingCaliWnd::on_btnSave_clicked()
{
    ParamManage* store = m_pParamManage;
    if (!store)
        return;
    // Pairs in point order, such as "15,15;-14.5,15;", with a semicolon after the last one too.
    QString text;
    for (const QPointF& p : m_listControl)
        text += QString::number(p.x(), 'g', 6) + QLatin1Char(',') + QString::number(p.y(), 'g', 6) + QLatin1Char(';');
    store->setParam(QLatin1String(SettingKeys::CaliPos), text);
}

void SettingCaliWnd::on_btnLoad_clicked()
{
    ParamManage* store = m_pParamManage;
    if (!store)
        return;
    const QStringList parts = store->readParam(QLatin1String(SettingKeys::CaliPos)).toString().split(QLatin1Char(';'));
    // Counts filled points, not parts: "1,2;;3,4" sets points 1 and 2, as the empty part has only
    // one field and is skipped. The empty text after the last semicolon drops out the same way.
    // Surplus pairs are ignored, missing ones leave their points unchanged, and a field that is no
    // number reads as 0.
    int n = 0;
    for (const QString& part : parts) {
        if (n >= m_listControl.size())
            break;
        const QStringList fields = part.split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        m_listControl[n] = QPointF(fields[0].toFloat(), fields[1].toFloat());
        ++n;
    }
    for (int row = 0; row < m_listControl.size(); ++row)
        setControlCell(row);
}

QList<int> SettingCaliWnd::setMulCalData(float fieldSize, const QList<float>&)
{
    QList<int> slotsUsed;
    if (!m_pEditObject)
        return slotsUsed;
    QList<FieldCorrection::PointData> control;
    for (const QPointF& p : m_listControl)
        control.append({p.x(), p.y()});
    // Only the nominal positions depend on fieldSize; the control points go into the fit as they
    // stand.
    const QByteArray table =
        FieldCorrection::correctionTable(FieldCorrection::wantedPositions(fieldSize), control);
    SerialControl* link = m_pEditObject->getSerialControl();
    m_listWriteCmds.clear();
    for (const QByteArray& packet : FieldCorrection::tablePackets(table)) {
        // Read before the packet is queued, since it names the slot the packet is about to take.
        const int slot = link->writeIndex();
        // A refused packet ends the loop and leaves the returned list shorter than kPacketCount,
        // which is how on_btnWrite_clicked recognises the failure.
        if (!link->setParamData(SerialControl::PARAM_MUL_CALI, packet))
            break;
        slotsUsed.append(slot);
        // Builds the command as the queue slot should hold it: class byte, parameter byte, packet.
        // checkWritten compares the two byte for byte, with the same index in both lists.
        QByteArray cmd;
        cmd.append(char(SerialControl::CLASS_SET_PARAM));
        cmd.append(char(SerialControl::PARAM_MUL_CALI));
        cmd.append(packet);
        m_listWriteCmds.append(cmd);
    }
    return slotsUsed;
}

void SettingCaliWnd::on_btnWrite_clicked()
{
    // A running timer marks a write in flight; a second write would replace the lists by which the
    // first is checked.
    if (!m_pEditObject || m_pWriteTimer->isActive())
        return;
    SerialControl* link = m_pEditObject->getSerialControl();
    if (link->getStatus() != 1) {
        notice(tr("设备未连接!"));
        return;
    }
    ui->btnWrite->setEnabled(false);
    // The loops index without a check and need nine points; the constructor gives the list its 17
    // and no method shortens it.
    QList<float> firstNine;
    for (int i = 0; i < 9; ++i)
        firstNine.append(float(m_listControl[i].x()));
    for (int i = 0; i < 9; ++i)
        firstNine.append(float(m_listControl[i].y()));
    m_listWriteSlots = setMulCalData(100, firstNine);
    // The timer is not running and the link not connected yet; endWrite can still be used, as
    // stopping an idle timer has no effect.
    if (m_listWriteSlots.size() != FieldCorrection::kPacketCount) {
        endWrite(false);
        return;
    }
    connect(link, &SerialControl::statusChanged, this, &SettingCaliWnd::writeLinkLost, Qt::UniqueConnection);
    m_nWriteStarted = QDateTime::currentMSecsSinceEpoch();
    m_pWriteTimer->start();
}

// Ends the write in one of three ways: all packets answered, a slot that holds another command, or
// too much time gone. Five packets with three sends of two seconds each take up to 30 s, so the
// limit of 35 s lets the link's own repeats run out first.
void SettingCaliWnd::checkWritten()
{
    SerialControl* link = m_pEditObject->getSerialControl();
    bool all = true;
    for (int i = 0; i < m_listWriteSlots.size(); ++i) {
        const SerialControl::sendCmdInfo slot = link->slotAt(m_listWriteSlots[i]);
        if (slot.cmd != m_listWriteCmds.value(i)) {
            endWrite(false); // taken out of the queue unanswered
            // The loop must not go on: endWrite has cleared the list it walks.
            return;
        }
        if (slot.answered == 0)
            all = false;
    }
    if (all)
        endWrite(true);
    else if (QDateTime::currentMSecsSinceEpoch() - m_nWriteStarted > kWriteGiveUpMs)
        endWrite(false);
}

void SettingCaliWnd::writeLinkLost(char status)
{
    // The timer test keeps a link lost outside a write from being reported as a failed one.
    if (status == 0 && m_pWriteTimer->isActive())
        endWrite(false);
}

void SettingCaliWnd::endWrite(bool ok)
{
    // Timer and link are let go before the signal and the notice, so a later tick or status change
    // cannot end the same write twice. After a failure the control points stay as they are and can
    // be written again.
    m_pWriteTimer->stop();
    if (m_pEditObject)
        disconnect(m_pEditObject->getSerialControl(), &SerialControl::statusChanged, this,
                   &SettingCaliWnd::writeLinkLost);
    m_listWriteSlots.clear();
    m_listWriteCmds.clear();
    if (ok) {
        // The next fit starts from the nominal positions; the table shows it.
        resetPoints();
        fillTable();
    }
    emit writeFinished(ok);
    notice(ok ? tr("写入成功!") : tr("写入失败!"));
    ui->btnWrite->setEnabled(true);
}

int SettingCaliWnd::squareSide() const
{
    const QRadioButton* sizes[3] = {ui->rbtnSize1, ui->rbtnSize2, ui->rbtnSize3};
    for (int i = 0; i < 3; ++i) {
        if (sizes[i]->isChecked())
            return kSides[i];
    }
    return kSides[0];
}

bool SettingCaliWnd::prepareTest()
{
    if (!m_pEditObject)
        return false;
    // A square that cannot be marked does not take the user's document's
    // place (nor ask to save it).
    const QString refusal = m_pEditObject->testJobRefusal(squareBox());
    if (!refusal.isEmpty()) {
        notice(refusal);
        return false;
    }
    return SettingsTestJob::prepare(m_pEditObject);
}

NM_RECT SettingCaliWnd::squareBox() const
{
    return EditObjectView::centredBox(squareSide(), squareSide());
}

bool SettingCaliWnd::startRefused(int result)
{
    if (result == 0)
        return false;
    notice(m_pEditObject->testJobRefusal(result, squareBox()));
    return true;
}

void SettingCaliWnd::on_btnPreview_clicked()
{
    if (!m_pEditObject)
        return;
    // The button's text is the only record of a running preview, so the form's text has to equal
    // tr("预览"). It changes only after a successful start, and a refused one can be tried again at
    // once.
    if (ui->btnPreview->text() == tr("预览")) {
        if (!prepareTest() || !m_pEditObject->createRectTest(squareSide(), kTestFreq, kPreviewTestPower, kTestSpeed))
            return;
        if (startRefused(m_pEditObject->startPreview()))
            return;
        ui->btnPreview->setText(tr("停止预览"));
    } else {
        ui->btnPreview->setText(tr("预览"));
        m_pEditObject->stopPreview();
    }
}

void SettingCaliWnd::on_btnMark_clicked()
{
    // prepareTest is false without an editor object, and the || stops there, so m_pEditObject
    // needs no check of its own.
    if (!prepareTest()
        || !m_pEditObject->createRectTest(squareSide(), kTestFreq, ui->spinMarkPower->value(), kTestSpeed))
        return;
    // Called for its notice; nothing follows that would depend on the result.
    startRefused(m_pEditObject->startTestPatternMark(MarkMode::Single));
}

void SettingCaliWnd::on_spinPreviewPower_editingFinished()
{
    // The settings page in SettingCommonWnd stores its preview power under the same key for device
    // type 0. moveToXY takes the value straight from the box.
    if (ParamManage* store = m_pParamManage)
        store->setParam(QLatin1String(SettingKeys::LaserPreviewPower), ui->spinPreviewPower->value());
}

void SettingCaliWnd::on_spinMarkPower_editingFinished()
{
    if (ParamManage* store = m_pParamManage)
        store->setParam(QLatin1String(SettingKeys::CaliMarkPower), ui->spinMarkPower->value());
}
