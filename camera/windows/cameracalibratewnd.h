#pragma once

#include <QTimer>
#include <QWidget>

class EditObjectView;

namespace Ui {
class CameraCalibrateWnd;
}

// First calibration step: raw video, captures of the chessboard (each
// accepted picture listed as a thumbnail), the calibration over all captures
// and the machine's copy of the result.
class CameraCalibrateWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CameraCalibrateWnd(QWidget* parent = nullptr);
    ~CameraCalibrateWnd() override;
    QString getCountText();

public slots:
    void updateVideo();
    void on_btnCapture_clicked();
    void on_btnCalibrate_clicked();
    void on_btnClear_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui::CameraCalibrateWnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    QTimer m_videoTimer;
    int m_nThumbSide = 120;  // px
};
