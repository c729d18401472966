#pragma once

#include <QDialog>

#include "camera/windows/cameratracepointswnd.h"

class CameraCalibrateWnd;
class Document;
class EditObjectView;
class ParamManage;

namespace Ui {
class CameraMain;
}

// The camera panel: a frameless pop-up with the two calibration steps
// (distortion with a chessboard, trace points on a marked square), the
// exposure and the jog buttons. While it is shown the capture thread and the
// canvas overlay are stopped and the step windows read frames themselves.
class CameraMain : public QDialog
{
    Q_OBJECT
public:
    enum WND_TYPE { WND_CALIBRATE = 0, WND_TRACE_POINTS = 1 };

    // ensureDocumentSaved goes to the trace-point step (see
    // CameraTracePointsWnd).
    explicit CameraMain(CameraTracePointsWnd::SaveCheck ensureDocumentSaved = {}, QWidget* parent = nullptr);
    ~CameraMain() override;
    bool openCameraWnd(CameraMain::WND_TYPE type);

    CameraCalibrateWnd* calibrateWnd() const { return m_pCalibrateWnd; }
    CameraTracePointsWnd* tracePointsWnd() const { return m_pTracePointsWnd; }

public slots:
    void on_btnWndClose_clicked();
    void on_btnCalibrate_clicked();
    void on_btnLow_clicked();
    void on_sliderExposure_valueChanged(int value);
    void on_btnMoveLeft_clicked();
    void on_btnMoveRight_clicked();
    void on_btnMoveFront_clicked();
    void on_btnMoveBack_clicked();
    void on_btnMoveReset_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void jog(float dx, float dy);
    void setVideoVisible(bool on);

    Ui::CameraMain* ui;
    EditObjectView* m_pEditObject = nullptr;
    Document* m_pDocument = nullptr;
    ParamManage* m_pParamManage = nullptr;
    WND_TYPE m_type = WND_CALIBRATE;
    CameraCalibrateWnd* m_pCalibrateWnd = nullptr;
    CameraTracePointsWnd* m_pTracePointsWnd = nullptr;
    CameraTracePointsWnd::SaveCheck m_ensureDocumentSaved;
};
