#pragma once

#include <QDialog>
#include <QMap>
#include <QVariant>

class Document;
class EditObjectView;

namespace Ui {
class EditCameraWnd;
}

// The camera page (tab "摄像头"): lists the cameras, opens or closes one,
// drives five camera properties and opens the camera panel. Opening runs on
// a thread of its own; the capture thread and the canvas overlay start once
// it reports back.
class EditCameraWnd : public QDialog
{
    Q_OBJECT
public:
    EditCameraWnd(EditObjectView* editObject, QWidget* parent = nullptr);
    ~EditCameraWnd() override;

    QSize sizeHint() const override;
    // Nothing on this page follows the selection.
    Q_INVOKABLE void updateProperty() {}
    void setProperty(QMap<QString, QVariant>) {}
    void setUIVisible(bool opened);
    void updateCameraParam();
    void closeCamera();

signals:
    void cameraOpenedSignal(bool openResult);
    // Opening a camera began and ended (the window that holds the page shows
    // its wait dialog meanwhile).
    void cameraOpenStarted();
    void cameraOpenFinished();
    // The user asked for the camera panel.
    void calibrationRequested();

public slots:
    void onConnectStatusChanged(char status);
    void cameraOpenedSlot(bool openResult);
    void on_btnRefresh_clicked();
    void on_btnOpenCamera_clicked();
    void on_btnCalibrateCamera_clicked();
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderContrast_valueChanged(int value);
    void on_sliderSaturation_valueChanged(int value);
    void on_btnReset_clicked();
    void on_sliderExposure_valueChanged(int value);
    void on_sliderGain_valueChanged(int value);
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setVideoVisible(bool on);

    Ui::EditCameraWnd* ui;
    EditObjectView* m_pEditObject;
    Document* m_pDocument = nullptr;
    // The link's status is followed from the first opening on.
    bool m_bFollowLink = false;
    QList<QWidget*> m_paramRows;  // label and slider of each property row
};
