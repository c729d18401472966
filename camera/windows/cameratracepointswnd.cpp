/*
 * Guides the user through marking a test square, clicking its corners in the corrected camera
 * picture and saving the four points. Clicks arrive in label pixels and are divided by the zoom
 * before they are stored; drawing multiplies them by the zoom again, so they stay on their corners
 * when the zoom changes. Preview and mark first make sure that the square is in the document,
 * which the rectTestCreated flag in CameraManager remembers. After a mark, a chain of single-shot
 * timers waits for the idle state and then calls devMoveControlReset.
 */
#include "camera/windows/cameratracepointswnd.h"
#include "ui_cameratracepointswnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "camera/windows/tracepointslabel.h"
#include "camera/windows/tracepointsscrollarea.h"
#include "document/facade/editobjectview.h"
#include "link/devfault.h"

namespace {
constexpr int kVideoMs = 200;
// The starting zoom is three of these steps below full size (1.2 * 1.2 * 1.2 = 1.728), so three
// wheel steps up show the picture 1:1.
constexpr float kZoomStep = 1.2f;
constexpr int kWatchRepeats = 50;      // the last check falls 26.5 s after the start
constexpr int kRectFreq = 5000;        // pen of the test square
constexpr int kRectPower = 50;
constexpr int kRectSpeed = 100;
constexpr int kRunStateParam = 4;      // PARAM_STATUS: 0 idle, 1 marking, 2 previewing

void inform(const QString& text)
{
    showInformation(nullptr, QObject::tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
}
} // namespace

CameraTracePointsWnd::CameraTracePointsWnd(SaveCheck ensureDocumentSaved, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CameraTracePointsWnd)
    , m_ensureDocumentSaved(std::move(ensureDocumentSaved))
{
    // The buttons' on_ slots are joined by name.
    ui->setupUi(this);
    m_videoTimer.setInterval(kVideoMs);
    connect(&m_videoTimer, &QTimer::timeout, this, &CameraTracePointsWnd::updateVideo);
    connect(ui->labelVideo, &TracePointsLabel::TracePointSingnal, this, &CameraTracePointsWnd::TracePointSlot);
    ui->btnTracePoints->setText(tr("3.滚轮缩放图片") + "\n" + tr("单击矩形的角描点") + "\n" + tr("Ctrl+Z或本按钮撤销描点"));
    auto* undo = new QAction(QStringLiteral("Undo"), this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The window context lets Ctrl+Z work wherever the focus is in the window, not just on this
    // widget.
    undo->setShortcutContext(Qt::WindowShortcut);
    connect(undo, &QAction::triggered, this, &CameraTracePointsWnd::on_btnTracePoints_clicked);
    addAction(undo);
}

CameraTracePointsWnd::~CameraTracePointsWnd()
{
    delete ui;
}

EditObjectView* CameraTracePointsWnd::editObject()
{
    // Looked up until found, then cached, so the window can be built before the object is
    // available.
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    return m_pEditObject;
}

void CameraTracePointsWnd::showEvent(QShowEvent* event)
{
    editObject();
    m_videoTimer.start();
    QWidget::showEvent(event);
}

void CameraTracePointsWnd::hideEvent(QHideEvent* event)
{
    m_videoTimer.stop();
    // The test job leaves with the window; anything the user made meanwhile
    // stays. The next preview or mark builds the square again.
    CameraManager* cam = CameraManager::getInstance();
    if (cam->rectTestCreated && editObject()) {
        if (m_pEditObject->canReplaceWithTestJob())
            m_pEditObject->clear();
        cam->rectTestCreated = false;
    }
    QWidget::hideEvent(event);
}

void CameraTracePointsWnd::updateVideo()
{
    CameraManager* cam = CameraManager::getInstance();
    if (!cam->isCameraOpen())
        return;
    QImage frame = cam->captureAndCorrectOneNormalImage(false);
    if (frame.isNull()) {
        if (!cam->captureOk && editObject())
            emit m_pEditObject->devErrorChanged(DevFault::Program, DevFault::CameraLost);
        return;
    }
    // The fraction is cut off: at the starting zoom a 1000 px wide frame is given at most 578 px.
    const int w = int(float(frame.width()) * m_fZoom);
    const int h = int(float(frame.height()) * m_fZoom);
    QImage scaled = frame.scaled(w, h, Qt::KeepAspectRatio, Qt::FastTransformation);
    drawPointInImage(scaled);
    const QPixmap pixmap = QPixmap::fromImage(scaled);
    // The label is kept at the picture's size, so that a click position in it is a pixel of the
    // scaled picture; TracePointSlot relies on this.
    if (ui->labelVideo->size() != pixmap.size())
        ui->labelVideo->setFixedSize(pixmap.size());
    ui->labelVideo->setPixmap(pixmap);
    // Centred once, on the first frame this window shows; after that the scroll position is the
    // user's.
    if (m_bFirstFrame) {
        m_bFirstFrame = false;
        QScrollBar* hb = ui->scrollAreaWidgetContents->horizontalScrollBar();
        QScrollBar* vb = ui->scrollAreaWidgetContents->verticalScrollBar();
        hb->setValue((hb->minimum() + hb->maximum()) / 2);
        vb->setValue((vb->minimum() + vb->maximum()) / 2);
    }
}

void CameraTracePointsWnd::drawPointInImage(QImage& image)
{
    if (m_points.isEmpty())
        return;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::red);
    for (int i = 0; i < m_points.size(); ++i) {
        // Drawn after scaling, so the cross reaches 5 px each way at every zoom; the numbers
        // follow the order of the clicks.
        const QPointF p = m_points[i] * m_fZoom;
        painter.drawLine(p, p + QPointF(0, -5));
        painter.drawLine(p, p + QPointF(0, 5));
        painter.drawLine(p, p + QPointF(-5, 0));
        painter.drawLine(p, p + QPointF(5, 0));
        painter.drawText(QPointF(p.x() + 10, p.y() + 5), QStringLiteral("%1").arg(i + 1));
    }
}

void CameraTracePointsWnd::TracePointSlot(int x, int y)
{
    // A click at x = 200 with the starting zoom is stored as about 345.6. The number of points is
    // not limited here; on_btnSave_clicked asks for exactly four.
    const float px = float(x) / m_fZoom;
    const float py = float(y) / m_fZoom;
    qDebug() << "TracePoint:" << x << y << px << py;
    m_points.append(QPointF(px, py));
    updateVideo();
}

void CameraTracePointsWnd::on_btnTracePoints_clicked()
{
    if (m_points.isEmpty())
        return;
    m_points.removeLast();
    updateVideo();
}

bool CameraTracePointsWnd::createRectTestOnce()
{
    CameraManager* cam = CameraManager::getInstance();
    if (cam->rectTestCreated)
        return true;
    if (!editObject())
        return false;
    const int side = int(cam->rectTestSizeMM);
    // A square that could not be marked (no link, larger than the field)
    // does not take the user's drawing's place.
    const QString refusal = m_pEditObject->testJobRefusal(m_pEditObject->cameraRectTestBox(side));
    if (!refusal.isEmpty()) {
        inform(refusal);
        return false;
    }
    bool created = m_pEditObject->createCameraRectTest(side, kRectFreq, kRectPower, kRectSpeed);
    if (!created) {
        // The document is the user's: it is offered for saving first, and a
        // cancel keeps it (and marks nothing).
        if (m_ensureDocumentSaved && m_ensureDocumentSaved())
            created = m_pEditObject->createCameraRectTest(side, kRectFreq, kRectPower, kRectSpeed, true);
    }
    // A failed or cancelled attempt leaves the flag false, so the next press tries again.
    cam->rectTestCreated = created;
    return created;
}

bool CameraTracePointsWnd::startRefused(int result)
{
    // Zero means started; any other result is turned into a text about the square's box.
    if (result == 0)
        return false;
    const int side = int(CameraManager::getInstance()->rectTestSizeMM);
    inform(m_pEditObject->testJobRefusal(result, m_pEditObject->cameraRectTestBox(side)));
    return true;
}

void CameraTracePointsWnd::on_btnPreview_clicked()
{
    if (createRectTestOnce())
        startRefused(m_pEditObject->startPreview());
}

void CameraTracePointsWnd::on_btnMark_clicked()
{
    if (!editObject())
        return;
    // Checked before createRectTestOnce, so that the document is not replaced while the machine
    // reports a job.
    if (m_pEditObject->getData(kRunStateParam) != 0) {
        inform(QObject::tr("设备正在标刻中"));
        return;
    }
    // The start is tried only when the square is in place, and the watch begins only after a start
    // that was not refused.
    if (!createRectTestOnce() || startRefused(m_pEditObject->startTestPatternMark(0)))
        return;
    m_pEditObject->getParamDataMap(kRunStateParam);
    m_nWatchCount = 0;
    // watchStep takes state 0 as finished, so a check made before the machine reports marking
    // would end the watch at once; the first one therefore waits a second.
    QTimer::singleShot(1000, this, &CameraTracePointsWnd::watchStep);
}

void CameraTracePointsWnd::watchStep()
{
    if (!m_pEditObject)
        return;
    if (m_pEditObject->getData(kRunStateParam) == 0) {
        m_nWatchCount = 0;
        m_pEditObject->devMoveControlReset();
    } else if (m_nWatchCount < kWatchRepeats && !m_pEditObject->getCurConnectDev().isEmpty()) {
        // Count 0 waits 1000 ms and counts 1 to 49 wait 500 ms each; with the first second that
        // makes 1 + 1 + 24.5 = 26.5 s. Once the count is 50 or no device is connected, the watch
        // ends without the reset.
        const int c = m_nWatchCount++;
        QTimer::singleShot(c <= 0 ? 1000 : 500, this, &CameraTracePointsWnd::watchStep);
    }
}

void CameraTracePointsWnd::moveToZeroWhenMarkComplete()
{
    QTimer::singleShot(m_nWatchCount < 2 ? 1000 : 500, this, &CameraTracePointsWnd::watchStep);
}

void CameraTracePointsWnd::on_btnSave_clicked()
{
    const int n = m_points.size();
    if (n > 4) {
        inform(QObject::tr("描点个数不能大于4"));
        return;
    }
    if (n < 4) {
        inform(QObject::tr("描点个数不能小于4"));
        return;
    }
    CameraManager* cam = CameraManager::getInstance();
    // Stored first, so that the data built for the machine below already holds the new points.
    const bool written = cam->setTracePoints(1, 1, m_points);
    // The machine's copy goes out only over a live link; a success is
    // reported only when the file and the machine both have the points.
    const bool connected = editObject() && !m_pEditObject->getCurConnectDev().isEmpty();
    if (connected)
        m_pEditObject->setExtDataParam(0, cam->createCameraCalibrateDataToDev());
    if (written && connected) {
        inform(QObject::tr("保存成功"));
        return;
    }
    // Both notes can appear together; the disk's reason comes last.
    QStringList lines;
    if (!connected)
        lines << QObject::tr("设备未连接,描点未写入设备");
    if (!written)
        lines << QObject::tr("描点无法保存到磁盘，只保存在内存中") << QObject::tr("错误原因") << cam->lastWriteError();
    inform(lines.join("\n"));
}

void CameraTracePointsWnd::wheelEvent(QWheelEvent* event)
{
    QScrollBar* hb = ui->scrollAreaWidgetContents->horizontalScrollBar();
    QScrollBar* vb = ui->scrollAreaWidgetContents->verticalScrollBar();
    // The bar positions and the cursor's place in the label are taken before updateVideo resizes
    // the label.
    const int h = hb->value();
    const int v = vb->value();
    const QPoint p = ui->labelVideo->mapFrom(this, event->position().toPoint());
    double k = 1;
    if (event->angleDelta().y() > 0) {
        m_fZoom = float(double(m_fZoom) * kZoomStep);
        k = kZoomStep;
    } else if (event->angleDelta().y() < 0) {
        m_fZoom = float(double(m_fZoom) / kZoomStep);
        k = 1 / double(kZoomStep);
    }
    updateVideo();
    // Keeps the picture point under the cursor in place: at p.x = 300 a step up moves that point
    // to 360, so the bar moves on by 60. Without vertical wheel movement k stays 1 and nothing is
    // added.
    hb->setValue(int(h + (k * p.x() - p.x())));
    vb->setValue(int(v + (k * p.y() - p.y())));
    event->accept();
}
