#include "ui/mark/markpagewnd.h"
#include "ui_markpagewnd.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/combobox.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "ui/mark/paramtemplatedialog.h"
#include "ui/mark/paramtemplatefile.h"

// The page's parameter editing: the current pen's editors, the pen choice,
// templates, the laser-kind switch and the two parameter dialogs. Every
// edit writes the page's whole copy of the pen back into the document.

namespace {

constexpr char kMaxMarkSpeed[] = "maxMarkSpeed";

// What a template key reads as when the file lacks it, for the page.
QMap<QString, double> templateDefaults()
{
    static const QMap<QString, double> d{
        {"power", 50},        {"freq", 20},          {"markSpeed", 2000}, {"pulseWidth", 10},
        {"jumpSpeed", 6000},  {"laserOnDelay", 50},  {"laserOffDelay", 200}, {"jumpDelay", 200},
        {"polygonDelay", 100}, {"markEndDelay", 0},  {"markCount", 1},    {"markPoint", 5},
    };
    return d;
}

constexpr double kMaxMarkSpeedDefault = 200;

} // namespace

double MarkPageWnd::maxMarkSpeed() const
{
    return double(m_mapPenParam.value(QLatin1String(kMaxMarkSpeed)).toFloat());
}

void MarkPageWnd::setSliderCaption(bool power, int value)
{
    QLabel* label = power ? ui->labelPower : ui->labelSpeed;
    label->setText((power ? tr("激光功率") : tr("运动速度")) + QStringLiteral("(%):") + QString::number(value));
}

void MarkPageWnd::editPen(const QString& key, const QVariant& value)
{
    m_mapPenParam.insert(key, value);
    m_pEditObjectView->setPenParam(ui->cmbPen->currentIndex(), m_mapPenParam);
    ui->cmbMode->setCurrentIndex(0);
}

void MarkPageWnd::on_sliderPower_valueChanged(int value)
{
    if (!m_bUpdating)
        editPen(QStringLiteral("power"), value);
    setSliderCaption(true, value);
}

void MarkPageWnd::on_sliderSpeed_valueChanged(int value)
{
    // Without a maximum speed a percentage means nothing: no speed of 0 is
    // written into the pen.
    if (!m_bUpdating && maxMarkSpeed() > 0) {
        const float product = m_mapPenParam.value(QLatin1String(kMaxMarkSpeed)).toFloat() * float(value);
        editPen(QStringLiteral("markSpeed"), double(product) / 100.0);
    }
    setSliderCaption(false, value);
}

void MarkPageWnd::on_spinRepeatCount_editingFinished()
{
    editPen(QStringLiteral("markCount"), ui->spinRepeatCount->value());
}

void MarkPageWnd::on_spinMarkPoint_editingFinished()
{
    editPen(QStringLiteral("markPoint"), ui->spinMarkPoint->value());
}

void MarkPageWnd::on_spinPulseWidth_editingFinished()
{
    const double value = ui->spinPulseWidth->value();
    editPen(QStringLiteral("pulseWidth"), value);
    // The laser kind's default pen file takes it too, so that pens set up
    // later start from it; a kind without pens has no file.
    const QString path = m_pEditObjectView->getParamPathByType(false);
    if (!path.isEmpty())
        PenFiles::updateValues(PenFiles::absolutePath(path), {{QStringLiteral("pulseWidth"), value}});
}

void MarkPageWnd::on_spinDPI_editingFinished()
{
    m_pEditObjectView->setImagePropery({{QStringLiteral("ImageUserDpiX"), ui->spinDPI->value()}});
}

void MarkPageWnd::on_dspinPower_editingFinished()
{
    editPen(QStringLiteral("power"), ui->dspinPower->value());
}

void MarkPageWnd::on_dspinSpeed_editingFinished()
{
    const double max = maxMarkSpeed();
    if (max > 0)
        editPen(QStringLiteral("markSpeed"), ui->dspinSpeed->value() * max / 100.0);
}

void MarkPageWnd::on_cmbPen_activated(int index)
{
    m_pEditObjectView->setObjectsPen(index);
    updateShow();
}

void MarkPageWnd::on_cmbMode_activated(int index)
{
    if (index <= 0)
        return;
    const QString path = ParamTemplateFile::pathOf(ParamTemplateFile::folderPath(laserFolder()), ui->cmbMode->currentText());
    QString refused;
    QMap<QString, double> withMax = templateDefaults();
    withMax.insert(QLatin1String(kMaxMarkSpeed), kMaxMarkSpeedDefault);
    ParamTemplateFile::read(path, withMax, &refused);
    if (!refused.isEmpty()) {
        // A template with a value outside its range is not applied at all:
        // the pen keeps what it has.
        refuse(refused);
        return;
    }
    const QMap<QString, double> values = ParamTemplateFile::read(path, templateDefaults());
    for (auto it = values.begin(); it != values.end(); ++it)
        m_mapPenParam.insert(it.key(), it.value());
    m_pEditObjectView->setPenParam(ui->cmbPen->currentIndex(), m_mapPenParam);
    // The pen keeps its own maximum speed; the page's copy shows the
    // template's until the next refresh.
    const QMap<QString, double> max =
        ParamTemplateFile::read(path, {{QLatin1String(kMaxMarkSpeed), kMaxMarkSpeedDefault}});
    m_mapPenParam.insert(QLatin1String(kMaxMarkSpeed), max.value(QLatin1String(kMaxMarkSpeed)));
    showPercentEditors();
}

void MarkPageWnd::showPercentEditors()
{
    ui->dspinPower->setValue(m_mapPenParam.value(QStringLiteral("power")).toDouble());
    const double maxSpeed = maxMarkSpeed();
    if (maxSpeed > 0)
        ui->dspinSpeed->setValue(m_mapPenParam.value(QStringLiteral("markSpeed")).toDouble() * 100 / maxSpeed);
}

void MarkPageWnd::on_btnChanged_clicked()
{
    changeLaserType();
}

bool MarkPageWnd::changeLaserType()
{
    if (ui->btnMark->text() == tr("停止标刻") || ui->btnPreview->text() == tr("停止预览"))
        return false;
    ParamManage* pm = store();
    if (!pm)
        return false;
    const int laser = pm->readParam(QLatin1String(SettingKeys::LaserType)).toInt();
    const int next = laser == LaserType::Fiber ? LaserType::BlueDiode : LaserType::Fiber;
    pm->setParam(QLatin1String(SettingKeys::LaserType), next);
    updateParam();
    updateShow();

    QMap<QString, double> defaults = templateDefaults();
    defaults.insert(QLatin1String(kMaxMarkSpeed), kMaxMarkSpeedDefault);
    const QString path = ParamTemplateFile::pathOf(ParamTemplateFile::folderPath(laserFolder()), QStringLiteral("default"));
    // The kind's default set: a refused value takes its default, and the
    // user is told which.
    QString refused;
    const QMap<QString, double> values = ParamTemplateFile::read(path, defaults, &refused);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_mapPenParam.insert(it.key(), it.value());
    for (int pen = 0; pen < ui->cmbPen->count(); ++pen)
        m_pEditObjectView->setPenParam(pen, m_mapPenParam);
    showPercentEditors();
    ui->cmbMode->setCurrentText(QStringLiteral("default"));
    if (!refused.isEmpty())
        refuse(refused);
    return true;
}

void MarkPageWnd::on_btnHighParam_clicked()
{
    emit showHighParam();
}

void MarkPageWnd::on_btnParamTemplate_clicked()
{
    m_pParamTemplateDialog->show();
}

void MarkPageWnd::setPowerEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->sliderPower), static_cast<QWidget*>(ui->sliderSpeed),
                       static_cast<QWidget*>(ui->spinRepeatCount), static_cast<QWidget*>(ui->spinMarkPoint),
                       static_cast<QWidget*>(ui->spinDPI), static_cast<QWidget*>(ui->spinPulseWidth)})
        w->setEnabled(enabled);
}
