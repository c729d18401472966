// The work area: lens size from the settings, the sizes of the process-wide
// configuration and of the document, the canvas fit, and the start-up
// document. Device size = lens (field) in mm; real size = scene units over
// the field; virtual size = the machine's 0..65535.

#include "qwmainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/model/enginecontext.h"
#include "document/canvas/mygraphicsview.h"
#include "ui/main/devwnd.h"
#include "ui/main/mainwindowkeys.h"
#include "ui/mark/markpagewnd.h"

namespace {

// Every size derived from the lens divides by it.
int usableLensSize(int mm)
{
    return mm > 0 ? mm : SettingsTable::fallback(SettingKeys::LensSize).toInt();
}

constexpr double kFitMargin = 1.05; // the field plus 2.5 % on every side

// Layout requests post others (a dock, then its page, then the main window).
constexpr int kLayoutRounds = 4;

} // namespace

int QWMainWindow::lensSizeFromSettings() const
{
    const unsigned devType = m_pEditObject->getDevType();
    int size = SettingsTable::fallback(SettingKeys::LensSize).toInt();
    if (devType == unsigned(DevType::Gcode)) {
        size = m_pParamManage->readParam(QLatin1String(SettingKeys::GrblLensSize)).toInt();
    } else if (devType == unsigned(DevType::Galvo)) {
        // "LENSTYPE<n>_LENS/iLensSize" for the lens type n.
        const int lensType = m_pParamManage->readParam(QLatin1String(SettingKeys::LensType)).toInt();
        const QString key = QString::fromLatin1(SettingKeys::LensTypePrefix).arg(lensType)
                            + QLatin1String(SettingKeys::LensSize);
        size = m_pParamManage->readParam(key).toInt();
    }
    return usableLensSize(size);
}

QRect QWMainWindow::workAreaFitRect() const
{
    const float w = m_fRealWidth;
    const float h = m_fRealHeight;
    const float wide = float(w * kFitMargin);
    const float high = float(h * kFitMargin);
    return QRect(int((w - wide) * 0.5), int((h - high) * 0.5), int(wide), int(high));
}

void QWMainWindow::fitWorkArea()
{
    m_pDocument->getView()->fitInView(workAreaFitRect(), Qt::KeepAspectRatio);
}

void QWMainWindow::on_actViewWorkspace_triggered()
{
    fitWorkArea();
}

void QWMainWindow::on_actCloseALL_triggered()
{
    initShow();
}

void QWMainWindow::initShow()
{
    const int lens = lensSizeFromSettings();
    qDebug() << "initShow:" << lens << m_fRealWidth << m_fRealHeight;
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->Init(lens, lens, int(m_fRealWidth), int(m_fRealHeight));
    qDebug() << "gCfg->Init" << cfg->m_nDevWidth << cfg->m_nScreenRealWidth << cfg->m_nScreenRealHeight;

    // Scene: ten times the real area, centred on it.
    m_pDocument->setRealSize(m_fRealWidth, m_fRealHeight, 10 * m_fRealWidth, 10 * m_fRealHeight);
    m_pDocument->setDevSize(lens, lens);
    m_pDocument->setVirSize(cfg->m_nScreenVirWidth, cfg->m_nScreenVirWidth);
    m_pDocument->show();
    fitWorkArea();

    // The marking page takes its width half a second from now: asked before
    // the document opens, that half second passes while a large document is
    // made and drawn instead of after it.
    m_pMarkPageWnd->tryAvoidMarkPageScrollBar(m_pDevWnd);

    // Start-up document: the command line, else the last file, else a new one.
    if (!cfg->m_strOpenFile.isEmpty()) {
        qDebug() << "open file by argv" << cfg->m_strOpenFile;
        openFileSlot(cfg->m_strOpenFile);
        cfg->m_strOpenFile.clear();
    } else if (const QString last = startupDocument(); !last.isEmpty()) {
        // A document that opened less a 3D model, or with a picture whose
        // file no longer reads, is not taken silently: the user's file stays
        // untouched behind a new document, and the user is told why.
        const OpenResult opened = m_pEditObject->openFile(last);
        const QString why = GlobalCfg::getInstance()->m_strErrReason;
        if (opened == OpenResult::Opened) {
            m_strCurFile = last;
            setTitleText(QFileInfo(last).fileName().remove(QStringLiteral(".bwf")));
            tellReplacedPenValues();
        } else {
            // The settings keep naming the user's file (the next start tries
            // it again) until the user saves or opens another.
            startUntitled(false);
            const QString told = opened == OpenResult::Incomplete
                                     ? tr("上次的文件未打开,有部分内容未能恢复:") + QLatin1Char('\n') + why
                                     : tr("上次的文件未能打开:") + QLatin1Char('\n') + why;
            QTimer::singleShot(0, this, [told] { showWarning(nullptr, tr("提示"), told); });
        }
    } else {
        newFile();
    }

    // The window's first frame comes next, asked for when it was shown, so
    // ahead of the layout requests the start-up document's selection made
    // (the property dock shown with its page, which in turn asks again):
    // handled now, that frame shows the docks and the canvas at their
    // sizes, instead of being drawn once more, canvas and all, right after.
    for (int round = 0; round < kLayoutRounds; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    m_bStarted = true;

    // Told once the window stands, in the language it speaks: the settings
    // file this start set aside (found before any translation was loaded).
    const SettingsFileCheck::SetAside notice = m_context.configNotice();
    if (!notice.isEmpty()) {
        QTimer::singleShot(0, this, [notice] {
            showInformation(nullptr, tr("提示"), notice.message(), QMessageBox::Ok, QMessageBox::Ok);
        });
    }
}

QString QWMainWindow::startupDocument() const
{
    const QString argv = GlobalCfg::getInstance()->m_strOpenFile;
    if (!argv.isEmpty())
        return argv;
    if (!m_pParamManage->readParam(QLatin1String(SettingKeys::FileOpenLastFile)).toBool())
        return QString();
    const QString last = m_pParamManage->readParam(QLatin1String(SettingKeys::FileStrName)).toString();
    // A loop of links or a pipe is there, and told when its open is refused.
    return !RegularFile::check(last).missing() ? last : QString();
}

void QWMainWindow::initCamera()
{
    CameraManager* cam = CameraManager::getInstance();
    if (cam->init())
        return;
    qDebug() << "CameraManager init false";
    const QString refusal = cam->calibrationRefusal();
    if (refusal.isEmpty() || refusal == m_strCalibrationTold)
        return;
    m_strCalibrationTold = refusal;
    // Once the window runs: this may come while it is being built.
    QTimer::singleShot(0, this, [refusal] { showWarning(nullptr, tr("提示"), refusal); });
}

bool QWMainWindow::prevParamMatchesSettings() const
{
    for (const char* key : {SettingKeys::LaserType, SettingKeys::DefaultDevType}) {
        const QString name = QLatin1String(key);
        if (!m_mapPrevParam.contains(name))
            return false;
        if (m_mapPrevParam.value(name) != m_pParamManage->readParam(name))
            return false;
    }
    return true;
}

void QWMainWindow::rememberPenParam()
{
    for (const char* key : {SettingKeys::LaserType, SettingKeys::DefaultDevType}) {
        const QString name = QLatin1String(key);
        m_mapPrevParam.insert(name, m_pParamManage->readParam(name));
    }
}

void QWMainWindow::updateUIWithLensize(int lensSize)
{
    const int lens = usableLensSize(lensSize);
    m_fRealWidth = lens * 10.0f;
    m_fRealHeight = lens * 10.0f;
    m_pEditObject->setLensSize(lens);
    fitWorkArea();

    // The pens follow the laser and device type; once re-initialised for the
    // current ones, a later lens change keeps the user's pens.
    if (!prevParamMatchesSettings()) {
        m_pEditObject->initPenParam();
        m_pMarkPageWnd->updateShow();
        rememberPenParam();
    }

    CameraManager::getInstance()->lensSizeMM = lens;
    initCamera();
}
