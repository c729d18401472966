/*
 * Loads the program's options and the connected machine's fault switches on each show, and writes
 * each change at once from the handler of its control, so no separate step applies the page. The
 * model read in showEvent decides which fault switches are visible, and setErrorFlag later uses
 * the same model to keep the bits of the hidden ones. The languages come from folders below the
 * application folder, listed once in the constructor; choosing one stores its folder name and
 * offers a restart.
 */
#include "settingcommonwnd.h"
#include "ui_settingcommonwnd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QShowEvent>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "app/widgets/mainwindowservices.h"
#include "document/facade/editobjectview.h"
#include "import/dxf/dxfcfg.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"
#include "ui/settings/faultchecks.h"

namespace {

// While the hook is empty, on_cmbLang_activated does the real restart; a set hook replaces both
// the quit and the start of the new process.
SettingCommonWnd::RestartHook& restartHook()
{
    static SettingCommonWnd::RestartHook hook;
    return hook;
}

QString appFolder()
{
    // Callers append names directly, so the property has to end with a separator.
    return qApp->property(AppProperty::ClientParamPath).toString();
}

} // namespace

SettingCommonWnd::SettingCommonWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingCommonWnd)
{
    ui->setupUi(this);
    fillLanguages();
    // The G-code field size row stays hidden; its handler is kept complete.
    ui->labelGRBLLensTitle->hide();
    ui->labelGRBLLens->hide();
    ui->dspinGRBLLens->hide();
    ui->labelFaultChecksOff->hide();
}

SettingCommonWnd::~SettingCommonWnd()
{
    delete ui;
}

void SettingCommonWnd::setRestartHook(RestartHook hook)
{
    restartHook() = std::move(hook);
}

// m_listLang and the box are filled in step, so an index in the box is also the index of the
// folder name, on which on_cmbLang_activated relies. A folder must be skipped before its name is
// appended, not after.
void SettingCommonWnd::fillLanguages()
{
    const QDir dir(appFolder() + QStringLiteral("language"));
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    m_listLang.clear();
    ui->cmbLang->clear();
    const QString stored = readParam(QLatin1String(SettingKeys::SysLang)).toString();
    int current = -1;
    for (const QString& name : folders) {
        // Names of up to three characters are passed over: "EN" would be left out, "ZH_CN" is
        // kept.
        if (name.size() <= 3)
            continue;
        m_listLang.append(name);
        // Read without a codec: non-Latin-1 text is stored in the INI escape form.
        const QSettings ini(
            RegularFile::orNothing(appFolder() + QStringLiteral("language/") + name + QStringLiteral("/lang.ini")),
            QSettings::IniFormat);
        QString text = ini.value(QStringLiteral("LANG/name")).toString();
        // Shown only while the stored language is ZH_CN: a name N with the remark R then reads
        // "N(R)", in other languages just "N".
        const QString remark = ini.value(QStringLiteral("LANG/remark")).toString();
        if (stored == QLatin1String("ZH_CN") && !remark.isEmpty())
            text += QLatin1Char('(') + remark + QLatin1Char(')');
        ui->cmbLang->addItem(text);
        if (name == stored)
            current = m_listLang.size() - 1;
    }
    // No pack of the stored code: nothing is selected rather than a wrong one.
    ui->cmbLang->setCurrentIndex(current);
}

// Compares with capitals, which works because showEvent turns the reported model to upper case.
// Any other name, an empty one too, gets the tilt and cover switches.
int SettingCommonWnd::shownFaultBits(const QString& model)
{
    if (model == QLatin1String("K5 MINI"))
        return FaultChecks::Tilt;
    if (model == QLatin1String("K9"))
        return FaultChecks::All;
    return FaultChecks::Tilt | FaultChecks::Cover;
}

void SettingCommonWnd::applyModel(bool isConnected, const QString& model)
{
    // Without a connection the mask is 0 and hides the fault rows whatever model is remembered.
    // Connected, a K5 MINI shows the tilt row alone.
    const int shown = isConnected ? shownFaultBits(model) : 0;
    // The casts give the list a single element type, which the compiler could not deduce from
    // labels and a spin box mixed.
    for (QWidget* w : {static_cast<QWidget*>(ui->labelPreview), static_cast<QWidget*>(ui->labelPreviewPower),
                       static_cast<QWidget*>(ui->dspinPreviewPower)})
        w->setVisible(isConnected);
    // The caption labelErrorStop can follow the tilt bit, as no model's mask lacks it.
    for (QWidget* w : {static_cast<QWidget*>(ui->labelErrorStop), static_cast<QWidget*>(ui->labelSlope),
                       static_cast<QWidget*>(ui->chkSlope)})
        w->setVisible(shown & FaultChecks::Tilt);
    ui->labelCoverOpen->setVisible(shown & FaultChecks::Cover);
    ui->chkCoverOpen->setVisible(shown & FaultChecks::Cover);
    ui->labelFireCheckOpen->setVisible(shown & FaultChecks::Flame);
    ui->chkFireCheckOpen->setVisible(shown & FaultChecks::Flame);
    ui->labelFanCheckOpen->setVisible(shown & FaultChecks::Fan);
    ui->chkFanCheckOpen->setVisible(shown & FaultChecks::Fan);
}

void SettingCommonWnd::showEvent(QShowEvent* event)
{
    // setChecked and setValue emit neither clicked nor editingFinished, so loading the page writes
    // nothing back to the settings or the machine.
    ui->chkOpenLastFile->setChecked(readParam(QLatin1String(SettingKeys::FileOpenLastFile)).toBool());
    ui->chkEnableScanWiFi->setChecked(readParam(QLatin1String(SettingKeys::SysEnableScanWiFi)).toBool());
    ui->dspinKeyArrow->setValue(readParam(QLatin1String(SettingKeys::SysKeyMoveObjStep)).toDouble());
    ui->dspinKeyArrowShfit->setValue(readParam(QLatin1String(SettingKeys::SysShiftKeyMoveObjStep)).toDouble());
    ui->dspinKeyArrowCtrl->setValue(readParam(QLatin1String(SettingKeys::SysCtrlKeyMoveObjStep)).toDouble());

    const bool isConnected = connected();
    bool checksOff = false;
    // Offline, m_strModel and the fault boxes keep their last values, and applyModel hides the
    // controls they belong to.
    if (isConnected) {
        EditObjectView* edit = editObject();
        m_strModel = edit->getHwInfoParam().value(QStringLiteral("dev")).toString().toUpper();
        const QVariantMap faults = edit->getErrorStopInfoParam();
        const int word = faults.value(QStringLiteral("error")).toInt();
        ui->chkSlope->setChecked(word & FaultChecks::Tilt);
        ui->chkCoverOpen->setChecked(word & FaultChecks::Cover);
        ui->chkFireCheckOpen->setChecked(word & FaultChecks::Flame);
        ui->chkFanCheckOpen->setChecked(word & FaultChecks::Fan);
        checksOff = FaultChecks::allOff(faults);
        ui->dspinPreviewPower->setValue(edit->getPreviewPower());
    }
    applyModel(isConnected, m_strModel);
    ui->labelFaultChecksOff->setVisible(checksOff);
    ui->chkDXFHatchToPath->setChecked(readParam(QLatin1String(SettingKeys::DxfHatchToPath)).toBool());
    QWidget::showEvent(event);
}

// activated comes from the user's choice alone, so selecting the stored language in fillLanguages
// raises no restart question.
void SettingCommonWnd::on_cmbLang_activated(int index)
{
    if (index < 0 || index >= m_listLang.size() || !m_pParamManage)
        return;
    // Stored before the question: a user who declines the restart, or cancels the save, still gets
    // the language at the next start.
    m_pParamManage->setParam(QLatin1String(SettingKeys::SysLang), m_listLang.at(index));
    if (!ask(tr("需重启软件才生效,是否立即重启?")))
        return;
    // A save the user cancelled keeps the program running: nothing is lost.
    if (MainWindowServices* main = MainWindowServices::published()) {
        // Without a published main window this step is left out and the restart goes on.
        if (!main->ensureSaveFile())
            return;
    }
    if (restartHook()) {
        restartHook()();
        return;
    }
    // quit only tells the event loop to end, so the next line still runs and starts the new
    // process.
    qApp->quit();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void SettingCommonWnd::on_chkOpenLastFile_clicked()
{
    storeParam(QLatin1String(SettingKeys::FileOpenLastFile), ui->chkOpenLastFile->isChecked() ? 1 : 0);
}

void SettingCommonWnd::on_chkEnableScanWiFi_clicked()
{
    const bool on = ui->chkEnableScanWiFi->isChecked();
    storeParam(QLatin1String(SettingKeys::SysEnableScanWiFi), on ? 1 : 0);
    if (EditObjectView* edit = editObject())
        edit->setConnectType(on ? 3 : 2); // 3 network, 2 USB serial
}

// editingFinished comes with Enter or the loss of focus, so half-typed numbers are not stored. The
// Shift and Ctrl steps below work the same way.
void SettingCommonWnd::on_dspinKeyArrow_editingFinished()
{
    storeParam(QLatin1String(SettingKeys::SysKeyMoveObjStep), ui->dspinKeyArrow->value());
}

void SettingCommonWnd::on_dspinKeyArrowShfit_editingFinished()
{
    storeParam(QLatin1String(SettingKeys::SysShiftKeyMoveObjStep), ui->dspinKeyArrowShfit->value());
}

void SettingCommonWnd::on_dspinKeyArrowCtrl_editingFinished()
{
    storeParam(QLatin1String(SettingKeys::SysCtrlKeyMoveObjStep), ui->dspinKeyArrowCtrl->value());
}

void SettingCommonWnd::on_dspinPreviewPower_editingFinished()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    const double power = ui->dspinPreviewPower->value();
    const int devType = int(edit->getDevType());
    // Type 0 keeps the power as a setting, type 1 as a value in a pen file; for any other type
    // nothing is stored. A failed pen file write is only logged, and the box keeps the typed value
    // until the next show.
    if (devType == 0) {
        storeParam(QLatin1String(SettingKeys::LaserPreviewPower), power);
    } else if (devType == 1) {
        // The G-code preview reads its power from the default G-code pen file
        // of the application folder, where it is written here.
        // Written as every pen file write is (in one step, through a link
        // to the file it names).
        if (!PenFiles::updateValues(PenFiles::absolutePath(edit->getParamPathByType(true)),
                                    {{QStringLiteral("previewPower"), power}}))
            qWarning() << "preview power not written to the G-code pen file";
    }
}

void SettingCommonWnd::on_dspinGRBLLens_editingFinished()
{
    // The editor and the main window take a whole size; the cast cuts 110.7 to 110.
    const int size = int(ui->dspinGRBLLens->value());
    storeParam(QLatin1String(SettingKeys::GrblLensSize), ui->dspinGRBLLens->value());
    if (EditObjectView* edit = editObject())
        edit->setLensParam(size, false, false, false);
    if (MainWindowServices* main = MainWindowServices::published())
        main->updateUIWithLensize(size);
}

void SettingCommonWnd::setErrorFlag()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    // A switch the model does not show keeps the machine's own bit: its check
    // state may be left from another machine.
    const int shown = shownFaultBits(m_strModel);
    int word = 0;
    word |= ui->chkSlope->isChecked() ? FaultChecks::Tilt : 0;
    word |= ui->chkCoverOpen->isChecked() ? FaultChecks::Cover : 0;
    word |= ui->chkFireCheckOpen->isChecked() ? FaultChecks::Flame : 0;
    word |= ui->chkFanCheckOpen->isChecked() ? FaultChecks::Fan : 0;
    // Only the bits without a visible switch are taken from this value.
    const int machine = edit->readParamMap(SerialControl::PARAM_ERROR_STOP).value(QStringLiteral("error")).toInt();
    // Example for a K5 MINI, where tilt alone is shown: with tilt unticked and the machine holding
    // tilt and fan, the first half gives 0 and the second keeps fan, so fan alone is sent. The
    // mask with All drops bits of the machine's word that are no fault check.
    word = (word & shown) | (machine & FaultChecks::All & ~shown);
    edit->setErrorFlag(word);
    // Tests the merged word: a hidden check that is still on keeps the warning away even when the
    // visible switches are all off.
    ui->labelFaultChecksOff->setVisible(word == 0);
}

// Each of the four switches sends the whole word, not just its own bit, so they share one method.
void SettingCommonWnd::on_chkSlope_clicked()
{
    setErrorFlag();
}

void SettingCommonWnd::on_chkCoverOpen_clicked()
{
    setErrorFlag();
}

void SettingCommonWnd::on_chkFireCheckOpen_clicked()
{
    setErrorFlag();
}

void SettingCommonWnd::on_chkFanCheckOpen_clicked()
{
    setErrorFlag();
}

void SettingCommonWnd::on_chkDXFHatchToPath_clicked()
{
    storeParam(QLatin1String(SettingKeys::DxfHatchToPath), ui->chkDXFHatchToPath->isChecked() ? 1 : 0);
    // DxfCfg holds a copy of its own, which would otherwise keep the old value. It is read back
    // from the settings and not from the box, so that it follows what is really stored.
    DxfCfg::getInstance()->m_bHatchToPath = readParam(QLatin1String(SettingKeys::DxfHatchToPath)).toBool();
}
