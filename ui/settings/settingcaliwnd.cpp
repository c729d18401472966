#include "ui/settings/settingcaliwnd.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/editobjectview.h"
#include "jobs/markmode.h"
#include "link/serialcontrol.h"
#include "ui/settings/fieldcorrection.h"
#include "ui/settings/settingsform.h"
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
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

QString pairText(double x, double y)
{
    return QStringLiteral("(%1, %2)").arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int points = 14)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(SettingsForm::pageFont(points));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SettingCaliWnd::SettingCaliWnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingCaliWnd"));
    setWindowTitle(QStringLiteral("Form"));
    resize(745, 598);
    // One set of nominal positions for the table, the start and the fit: the
    // corners of the three test squares lie at +-15, +-32.5 and +-50 mm.
    const QList<FieldCorrection::PointData> wanted = FieldCorrection::wantedPositions(100);
    for (const FieldCorrection::PointData& p : wanted)
        m_listNominal.append(QPointF(p.x, p.y));
    m_listControl = m_listNominal;
    buildForm();
    fillTable();
    m_pWriteTimer = new QTimer(this);
    m_pWriteTimer->setInterval(kWritePollMs);
    connect(m_pWriteTimer, &QTimer::timeout, this, &SettingCaliWnd::checkWritten);
    connect(this, &SettingCaliWnd::initMove, this, &SettingCaliWnd::initMoveSlot, Qt::QueuedConnection);
}

void SettingCaliWnd::buildForm()
{
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    auto* pointRow = new QHBoxLayout;
    pointRow->setSpacing(20);
    pointRow->addWidget(SettingsForm::label(this, "label", tr("点"), 14));
    m_pCmbPoint = new QComboBox(this);
    m_pCmbPoint->setObjectName(QStringLiteral("cmbPoint"));
    for (int i = 1; i <= FieldCorrection::kPointCount; ++i)
        m_pCmbPoint->addItem(QString::number(i));
    pointRow->addWidget(m_pCmbPoint);
    QPushButton* next = button(this, "btnNext", tr("下一个"));
    next->setShortcut(QKeySequence(Qt::Key_Space));
    pointRow->addWidget(next);
    pointRow->addStretch();
    left->addLayout(pointRow);
    m_pTable = new QTableWidget(FieldCorrection::kPointCount, 2, this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setHorizontalHeaderLabels({tr("实际坐标"), tr("控制坐标")});
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(m_pTable);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    auto* stepRow = new QHBoxLayout;
    stepRow->setSpacing(2);
    stepRow->addWidget(SettingsForm::label(this, "label_2", tr("步进"), 14));
    m_pStep = new QDoubleSpinBox(this);
    m_pStep->setObjectName(QStringLiteral("dspinStep"));
    m_pStep->setRange(0, 99.99);
    m_pStep->setDecimals(2);
    m_pStep->setValue(0.5);
    stepRow->addWidget(m_pStep);
    const char* stepNames[4] = {"btnStep1", "btnStep2", "btnStep3", "btnStep4"};
    const char* stepTexts[4] = {"0.1", "0.2", "0.5", "1"};
    const double steps[4] = {0.1, 0.2, 0.5, 1.0};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = button(this, stepNames[i], QLatin1String(stepTexts[i]));
        const double s = steps[i];
        connect(b, &QPushButton::clicked, this, [this, s] { m_pStep->setValue(s); });
        stepRow->addWidget(b);
    }
    right->addLayout(stepRow);

    auto* pad = new QGridLayout;
    QPushButton* up = button(this, "btnUp", tr("上移"));
    QPushButton* lt = button(this, "btnLeft", tr("左移"));
    QPushButton* rt = button(this, "btnRight", tr("右移"));
    QPushButton* dn = button(this, "btnDown", tr("下移"));
    up->setShortcut(QKeySequence(Qt::Key_Up));
    lt->setShortcut(QKeySequence(Qt::Key_Left));
    rt->setShortcut(QKeySequence(Qt::Key_Right));
    dn->setShortcut(QKeySequence(Qt::Key_Down));
    for (QPushButton* b : {up, lt, rt, dn})
        b->setMinimumHeight(64);
    pad->addWidget(up, 0, 1);
    pad->addWidget(lt, 1, 0);
    pad->addWidget(rt, 1, 2);
    pad->addWidget(dn, 2, 1);
    right->addLayout(pad);

    auto* markRow = new QHBoxLayout;
    QLabel* markLabel = SettingsForm::label(this, "label_4", tr("标刻功率"), 14);
    markLabel->setFont(QFont(QStringLiteral("Arial"), 14));
    markRow->addWidget(markLabel);
    m_pMarkPower = new QSpinBox(this);
    m_pMarkPower->setObjectName(QStringLiteral("spinMarkPower"));
    m_pMarkPower->setRange(1, 100);
    markRow->addWidget(m_pMarkPower);
    right->addLayout(markRow);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(SettingsForm::label(this, "label_3", tr("预览功率"), 14));
    m_pPreviewPower = new QSpinBox(this);
    m_pPreviewPower->setObjectName(QStringLiteral("spinPreviewPower"));
    m_pPreviewPower->setRange(1, 20);
    previewRow->addWidget(m_pPreviewPower);
    right->addLayout(previewRow);

    auto* sizeRow = new QHBoxLayout;
    const char* sizeNames[3] = {"rbtnSize1", "rbtnSize2", "rbtnSize3"};
    const char* sizeTexts[3] = {"30*30", "65*65", "100*100"};
    for (int i = 0; i < 3; ++i) {
        m_pSize[i] = new QRadioButton(QLatin1String(sizeTexts[i]), this);
        m_pSize[i]->setObjectName(QLatin1String(sizeNames[i]));
        m_pSize[i]->setFont(SettingsForm::pageFont(14));
        sizeRow->addWidget(m_pSize[i]);
    }
    m_pSize[0]->setChecked(true);
    right->addLayout(sizeRow);

    auto* buttons = new QGridLayout;
    buttons->addWidget(button(this, "btnClear", tr("重置")), 0, 0);
    buttons->addWidget(button(this, "btnLoad", tr("加载")), 0, 1);
    buttons->addWidget(button(this, "btnSave", tr("保存")), 0, 2);
    m_pBtnWrite = button(this, "btnWrite", tr("写入"));
    m_pBtnPreview = button(this, "btnPreview", tr("预览"));
    buttons->addWidget(m_pBtnWrite, 1, 0);
    buttons->addWidget(m_pBtnPreview, 1, 1);
    buttons->addWidget(button(this, "btnMark", tr("标刻")), 1, 2);
    right->addLayout(buttons);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    QMetaObject::connectSlotsByName(this);
}

void SettingCaliWnd::showEvent(QShowEvent* event)
{
    if (!m_pEditObject)
        m_pEditObject = editObject();
    if (ParamManage* store = m_pParamManage) {
        m_pPreviewPower->setValue(store->readParam(QLatin1String(SettingKeys::LaserPreviewPower)).toInt());
        m_pMarkPower->setValue(store->readParam(QLatin1String(SettingKeys::CaliMarkPower)).toInt());
    }
    SettingPage::showEvent(event);
}

void SettingCaliWnd::hideEvent(QHideEvent* event)
{
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

void SettingCaliWnd::setControlCell(int row)
{
    const QPointF p = m_listControl.value(row);
    // Whole numbers show without decimals, the middle ring its half mm.
    const QString text = pairText(p.x(), p.y());
    QTableWidgetItem* item = m_pTable->item(row, 1);
    if (!item) {
        item = new QTableWidgetItem;
        m_pTable->setItem(row, 1, item);
    }
    item->setText(text);
}

void SettingCaliWnd::fillTable()
{
    m_pTable->clearContents();
    m_pTable->setRowCount(m_listNominal.size());
    for (int row = 0; row < m_listNominal.size(); ++row) {
        const QPointF n = m_listNominal[row];
        m_pTable->setItem(row, 0, new QTableWidgetItem(pairText(n.x(), n.y())));
        setControlCell(row);
    }
}

void SettingCaliWnd::moveToXY(float x, float y)
{
    if (!m_pEditObject)
        return;
    const QPointF v = FieldCorrection::toVirtual(x, y);
    if (v.x() < 0 || v.x() > 65535 || v.y() < 0 || v.y() > 65535)
        return; // outside the field: nothing is sent
    m_pEditObject->moveToXY(int(v.x()), int(v.y()), kMoveThird, m_pPreviewPower->value());
}

void SettingCaliWnd::moveToCurrent()
{
    const QPointF p = m_listControl.value(m_pCmbPoint->currentIndex());
    moveToXY(float(p.x()), float(p.y()));
}

void SettingCaliWnd::jog(double dx, double dy)
{
    const int row = m_pCmbPoint->currentIndex();
    if (row < 0 || row >= m_listControl.size())
        return;
    const double s = m_pStep->value();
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
    const int index = m_pCmbPoint->currentIndex();
    if (index >= m_pCmbPoint->count() - 1)
        return;
    m_pCmbPoint->setCurrentIndex(index + 1);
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
    m_pCmbPoint->setCurrentIndex(0);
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
    const QPointF again = m_listControl.value(0);
    moveToXY(float(again.x()), float(again.y()));
}

void SettingCaliWnd::on_btnSave_clicked()
{
    ParamManage* store = m_pParamManage;
    if (!store)
        return;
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
    const QByteArray table =
        FieldCorrection::correctionTable(FieldCorrection::wantedPositions(fieldSize), control);
    SerialControl* link = m_pEditObject->getSerialControl();
    m_listWriteCmds.clear();
    for (const QByteArray& packet : FieldCorrection::tablePackets(table)) {
        const int slot = link->writeIndex();
        if (!link->setParamData(SerialControl::PARAM_MUL_CALI, packet))
            break;
        slotsUsed.append(slot);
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
    if (!m_pEditObject || m_pWriteTimer->isActive())
        return;
    SerialControl* link = m_pEditObject->getSerialControl();
    if (link->getStatus() != 1) {
        notice(tr("设备未连接!"));
        return;
    }
    m_pBtnWrite->setEnabled(false);
    QList<float> firstNine;
    for (int i = 0; i < 9; ++i)
        firstNine.append(float(m_listControl[i].x()));
    for (int i = 0; i < 9; ++i)
        firstNine.append(float(m_listControl[i].y()));
    m_listWriteSlots = setMulCalData(100, firstNine);
    if (m_listWriteSlots.size() != FieldCorrection::kPacketCount) {
        endWrite(false);
        return;
    }
    connect(link, &SerialControl::statusChanged, this, &SettingCaliWnd::writeLinkLost, Qt::UniqueConnection);
    m_nWriteStarted = QDateTime::currentMSecsSinceEpoch();
    m_pWriteTimer->start();
}

void SettingCaliWnd::checkWritten()
{
    SerialControl* link = m_pEditObject->getSerialControl();
    bool all = true;
    for (int i = 0; i < m_listWriteSlots.size(); ++i) {
        const SerialControl::sendCmdInfo slot = link->slotAt(m_listWriteSlots[i]);
        if (slot.cmd != m_listWriteCmds.value(i)) {
            endWrite(false); // taken out of the queue unanswered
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
    if (status == 0 && m_pWriteTimer->isActive())
        endWrite(false);
}

void SettingCaliWnd::endWrite(bool ok)
{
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
    m_pBtnWrite->setEnabled(true);
}

int SettingCaliWnd::squareSide() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_pSize[i]->isChecked())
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
    if (m_pBtnPreview->text() == tr("预览")) {
        if (!prepareTest() || !m_pEditObject->createRectTest(squareSide(), kTestFreq, kPreviewTestPower, kTestSpeed))
            return;
        if (startRefused(m_pEditObject->startPreview()))
            return;
        m_pBtnPreview->setText(tr("停止预览"));
    } else {
        m_pBtnPreview->setText(tr("预览"));
        m_pEditObject->stopPreview();
    }
}

void SettingCaliWnd::on_btnMark_clicked()
{
    if (!prepareTest()
        || !m_pEditObject->createRectTest(squareSide(), kTestFreq, m_pMarkPower->value(), kTestSpeed))
        return;
    startRefused(m_pEditObject->startTestPatternMark(MarkMode::Single));
}

void SettingCaliWnd::on_spinPreviewPower_editingFinished()
{
    if (ParamManage* store = m_pParamManage)
        store->setParam(QLatin1String(SettingKeys::LaserPreviewPower), m_pPreviewPower->value());
}

void SettingCaliWnd::on_spinMarkPower_editingFinished()
{
    if (ParamManage* store = m_pParamManage)
        store->setParam(QLatin1String(SettingKeys::CaliMarkPower), m_pMarkPower->value());
}
