/*
 * Builds the outline the machine shows before marking and queues it on the link, either as a
 * preview of its own or ahead of a job. startPreview only checks and emits sendPreviewSig; the
 * build then runs in sendPreviewData, which takes a list from buildPreviewList and hands it to
 * streamPreviewList. A job calls the same two steps with bFlag false, so no preview start is
 * queued and the progress counters stay the job's. m_bPreview remembers that a preview was asked
 * for, and updatePreview relies on it to send a changed document again.
 */
#include "jobs/runner/jobrunner.h"

#include <QDebug>

#include <memory>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"
#include "jobs/pens/grblpreview.h"
#include "jobs/pens/lasersource.h"
#include "jobs/records/markmode.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"

namespace {

constexpr int kLinkConnected = 1;

QVariant setting(const QString& key)
{
    return ParamManage::getParamManage()->readParam(key);
}

QVariant setting(const char* key)
{
    return setting(QString::fromLatin1(key));
}

} // namespace

// Prepending runs from the head's last record to its first, which keeps the head's order: A, B
// before C gives B C, then A B C.
MarkDataList JobRunner::joined(const MarkDataList& head, MarkDataList outline)
{
    // The outline takes the few records at its front rather than being
    // copied record by record behind them.
    for (int i = head.size() - 1; i >= 0; --i)
        outline.prepend(head.at(i));
    return outline;
}

MarkDataList JobRunner::previewHead()
{
    // Virtual units per millimetre, the factor that turns a speed in mm into the units the records
    // carry. The cast keeps the fraction an integer quotient would lose.
    const double d = double(VirtualField::kSpan) / fieldMm();
    const LaserSource laser = LaserSource::fromSettings(*ParamManage::getParamManage());
    return {
        MarkData::value(MarkOp::PreviewSpeed, int(setting(SettingKeys::PreviewSpeed).toDouble() * d)),
        MarkData::value(MarkOp::PreviewFrequency, qint32(laser.previewFreqHz())),
        MarkData::value(MarkOp::PreviewPower, qint32(laser.previewPowerTenths())),
    };
}

// Reads the values from the group of the laser kind now set, while frequency and power come from
// LaserSource as in previewHead. The two speeds are scaled to virtual units; delays, count and dot
// time go as stored.
MarkDataList JobRunner::buildPreviewParam()
{
    const QString p = PenFiles::laserPrefix(setting(SettingKeys::LaserType).toInt()) + QString::fromLatin1(SettingKeys::MarkParamGroup) + QLatin1Char('/');
    const double d = double(VirtualField::kSpan) / fieldMm();
    const auto v = [&p](const char* name) { return setting(p + QLatin1String(name)).toInt(); };
    const LaserSource laser = LaserSource::fromSettings(*ParamManage::getParamManage());
    return {
        MarkData::value(MarkOp::PreviewSpeed, int(v("previewSpeed") * d)),
        MarkData::value(MarkOp::LaserOnDelay, v("laserOnDelay")),
        MarkData::value(MarkOp::LaserOffDelay, v("laserOffDelay")),
        MarkData::value(MarkOp::RepeatCount, v("markCount")),
        MarkData::value(MarkOp::JumpSpeed, int(v("jumpSpeed") * d)),
        MarkData::value(MarkOp::MarkEndDelay, v("markEndDelay")),
        MarkData::value(MarkOp::DotTime, v("markPoint")),
        MarkData::value(MarkOp::PreviewFrequency, qint32(laser.previewFreqHz())),
        MarkData::value(MarkOp::JumpDelay, v("jumpDelay")),
        MarkData::value(MarkOp::PreviewPower, qint32(laser.previewPowerTenths())),
        MarkData::value(MarkOp::PolygonDelay, v("polygonDelay")),
    };
}

MarkDataList JobRunner::buildGrblPreviewParam()
{
    return GrblPreview::fromSettings().records();
}

float JobRunner::getPreviewPower()
{
    const unsigned type = getDevType();
    if (type == 0)
        return float(LaserSource::fromSettings(*ParamManage::getParamManage()).previewPowerPercent);
    if (type == unsigned(DevType::Gcode))
        return float(GrblPreview::fromSettings().previewPowerPercent);
    return 0;
}

// An empty list has several causes, and the two optional outputs tell them apart: emptyDocument
// for no objects (not set on the Gcode road), refusal for an unreadable pen file. With neither
// set, the outline could not be built.
MarkDataList JobRunner::buildPreviewList(bool* emptyDocument, QString* refusal)
{
    JobDocument* doc = m_pDocument.get();
    if (emptyDocument)
        *emptyDocument = false;
    const int mode = setting(SettingKeys::MarkMode).toInt();
    MarkDataList list;
    if (getDevType() == unsigned(DevType::Gcode)) {
        // The values first: a pen file that cannot be read sends nothing.
        const GrblPreview values = GrblPreview::fromSettings();
        if (!values.refusal.isEmpty()) {
            if (refusal)
                *refusal = values.refusal;
            return {};
        }
        const MarkDataList outline = doc->buildPreviewSelectSizeData2();
        if (outline.isEmpty())
            return {};
        return joined(values.records(), outline);
    }
    if (doc->getObjList(1).isEmpty()) {
        if (emptyDocument)
            *emptyDocument = true;
        return {};
    }
    // Modes 4 and 6 normalise the document for moving work; the scope puts
    // the user's objects back afterwards. The other previews change nothing,
    // and a scope costs a snapshot of every object.
    std::unique_ptr<JobDocument::Scope> scope;
    // The scope is taken before setFlyChanged alters the objects and is declared outside this
    // block, so it lasts until the outline below has been built from the altered ones.
    if (mode == MarkMode::OneDimMoving || mode == MarkMode::RotaryFlying) {
        scope = doc->keepAsIs();
        doc->setFlyChanged();
    }
    const double d = double(VirtualField::kSpan) / fieldMm();
    list = previewHead();
    MarkDataList outline;
    if (mode == MarkMode::ExtensionAxis) {
        const int motor = setting(SettingKeys::MotorType).toInt();
        const int maxSpeed = setting(QString::fromLatin1(SettingKeys::MotorMaxSpeed).arg(motor)).toInt();
        const float pulses = ParamManage::getParamManage()->getMotor1PulseMM();
        // Motor speed over pulses per millimetre: 8000 at 80 pulses per mm gives 100 mm. A pulse
        // setting of 0 gives speed 0, since an infinite value has no defined conversion to int.
        const float axisSpeed = pulses != 0 ? float(maxSpeed) / pulses : 0.0f;
        list.append(MarkData::value(MarkOp::PreviewSpeed, int(axisSpeed * d)));
        outline = doc->buildMotorPreviewSizeData(pulses);
    } else if (mode == MarkMode::OneDimMoving) {
        outline = doc->buildPreviewSizeData();
    } else if (setting(SettingKeys::PreviewOutline).toBool()) {
        outline = doc->buildPreviewSelectSizeData2();
    } else {
        // The limit counts outline records without the head: exactly kMaxPreviewRecords still go
        // as the outline, one more switches to the boxes.
        outline = doc->buildPreviewData(kMaxPreviewRecords);
        // A long outline is previewed by the objects' size boxes.
        if (outline.size() > kMaxPreviewRecords)
            outline = doc->buildPreviewSizeData();
    }
    // The outline is tested, not the list, which already holds the head's records and is never
    // empty here.
    if (outline.isEmpty())
        return {};
    return joined(list, std::move(outline));
}

void JobRunner::sendPreviewData(bool bFlag)
{
    bool emptyDocument = false;
    QString refusal;
    const MarkDataList list = buildPreviewList(&emptyDocument, &refusal);
    if (list.isEmpty()) {
        if (bFlag) {
            // startPreview has set the flag by the time its queued build runs. Left set,
            // updatePreview would go on restarting a preview that was never sent.
            m_bPreview = false;
            if (emptyDocument)
                refuseJob(JOB_ERR_EMPTY_DOCUMENT, tr("文档为空，无法预览"));
            else if (!refusal.isEmpty())
                refuseJob(JOB_ERR_SETTINGS, refusal + QLatin1Char('\n') + tr("预览未发送"));
            else
                refuseJob(JOB_ERR_NOT_BUILT, tr("无法生成预览数据，预览未发送"));
        } else if (!refusal.isEmpty()) {
            qWarning().noquote() << refusal;
        } else if (!emptyDocument) {
            qWarning() << "preview outline could not be built; the job goes without one";
        }
        return;
    }
    streamPreviewList(list, bFlag);
}

// One byte: the low byte of the marking mode, or for Gcode devices 2 in extension axis mode and 0
// in the others.
QByteArray JobRunner::previewStartPayload()
{
    const int mode = setting(SettingKeys::MarkMode).toInt();
    return QByteArray(1, char(getDevType() == unsigned(DevType::Gcode) ? (mode == MarkMode::ExtensionAxis ? 2 : 0) : (mode & 0xFF)));
}

// Each block is a two-byte index, high byte first, then up to kRecordsPerBlock records. Unlike
// mark data, no end block follows. A refused block does not stop the loop; the rest is still
// queued and the result is false.
bool JobRunner::streamPreviewList(const MarkDataList& list, bool bFlag)
{
    const QByteArray payload = previewStartPayload();
    const int n = list.size();
    if (bFlag) {
        // The number of blocks getSendProgress measures against, at least 1 because it divides by
        // it. With 10 records to a block, 25 records give 25 / 10 + 1 = 3, as long as that is
        // below the start block.
        m_iMarkSendPos = n <= kPreviewStartBlock * kRecordsPerBlock - 1 ? n / kRecordsPerBlock + 1
                                                                         : kPreviewStartBlock;
        m_iSendDataCount = n;
    }
    SerialControl* link = m_pSerialControl;
    const int fullBlock = kRecordsPerBlock * kMarkDataWireSize;
    QByteArray block;
    int index = 0;
    bool started = false;
    const auto queueBlock = [&]() {
        QByteArray out;
        out.reserve(block.size() + 2);
        out.append(char((index >> 8) & 0xFF));
        out.append(char(index & 0xFF));
        out.append(block);
        block.clear();
        return link->setParamData(SerialControl::PARAM_PREVIEW_DATA, out);
    };
    bool ok = true;
    for (const MarkData& record : list) {
        appendRecord(block, record, true);
        if (block.size() < fullBlock)
            continue;
        // queueBlock stands first so that it still runs after an earlier refusal; the other way
        // round, && would skip it.
        ok = queueBlock() && ok;
        ++index;
        // A long preview starts once this many blocks are queued, without waiting for the rest.
        if (index == kPreviewStartBlock && bFlag) {
            link->setControlCmd(SerialControl::CONTROL_START_PREVIEW, payload);
            started = true;
        }
    }
    if (!block.isEmpty())
        ok = queueBlock() && ok;
    // A list too short to reach the start block gets its start here, behind its last block.
    if (bFlag && !started)
        link->setControlCmd(SerialControl::CONTROL_START_PREVIEW, payload);
    if (!ok)
        qWarning() << "link refused part of the preview";
    return ok;
}

// Returns 0 when the preview was asked for, -2 without a link, -1 outside the field, -3 for an
// empty document and -4 for an unreadable pen file. Only the last two leave a text in
// m_strErrReason.
int JobRunner::startPreview()
{
    if (m_pSerialControl->getStatus() != kLinkConnected)
        return -2;
    if (outsideField(false, 0.001))
        return -1;
    if (m_pDocument->getObjList(1).isEmpty()) {
        GlobalCfg::getInstance()->m_strErrReason = tr("文档为空，无法预览");
        return -3;
    }
    // Told now, to whoever asked: the queued build that follows could only
    // report it after the page took the preview as started.
    if (getDevType() == unsigned(DevType::Gcode)) {
        const QString refusal = PenFiles::unreadable(GrblPreview::penFilePath());
        if (!refusal.isEmpty()) {
            GlobalCfg::getInstance()->m_strErrReason = refusal + QLatin1Char('\n') + tr("预览未发送");
            qWarning().noquote() << GlobalCfg::getInstance()->m_strErrReason;
            return -4;
        }
    }
    emit sendPreviewSig();
    m_bPreview = true;
    return 0;
}

void JobRunner::reStartPreview()
{
    NM_RECT box;
    m_pDocument->getBoundingBox(box);
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const int w = cfg->m_nDevWidth / 2;
    const int h = cfg->m_nDevHeight / 2;
    // A document that has left the field returns before the stop is queued, so the preview already
    // sent and m_bPreview stay as they are.
    if (-w > box.fLeft || box.fRight > w || box.fTop > h || -h > box.fBottom)
        return;
    // Queued before the signal, so that the stop goes ahead of the new outline and its start.
    m_pSerialControl->setControlCmd(SerialControl::CONTROL_STOP_PREVIEW);
    m_bPreview = false;
    emit sendPreviewSig();
    m_bPreview = true;
}

void JobRunner::stopPreview()
{
    m_pSerialControl->setControlCmd(SerialControl::CONTROL_STOP_PREVIEW);
    m_bPreview = false;
}

// Sends the bare start, with no outline blocks and no mode byte, and leaves m_bPreview alone.
void JobRunner::bootPreview()
{
    m_pSerialControl->setControlCmd(SerialControl::CONTROL_START_PREVIEW);
}

void JobRunner::updatePreview()
{
    if (m_bPreview && getDevType() == 0)
        reStartPreview();
}
