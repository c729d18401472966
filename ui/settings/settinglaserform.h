#pragma once

#include <QTimer>

#include "ui/settings/settingpage.h"

namespace Ui {
class SettingLaserForm;
}
class QDoubleSpinBox;

// Page 2 of the settings dialog: the laser source kind and each kind's
// limits and signal options under "LASER/", sent as the laser block (8), and
// a timed laser test.
class SettingLaserForm : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingLaserForm(QWidget* parent = nullptr);
    ~SettingLaserForm() override;

    void initPageData();
    void setLaserParam();
    void updateMarkPageWndShow();

public slots:
    void openLaserTimerTimeout();

private slots:
    void on_rbtnCO2_clicked(bool checked);
    void on_rbtnIPG_clicked(bool checked);
    void on_rbtnUV_clicked(bool checked);
    void on_rbtnYAG_clicked();
    void on_rbtnBlue_clicked();
    void on_chkMopaEnable_clicked();
    void on_chkMopaEnablePW_clicked();
    void on_chkUVEnablePW_clicked();
    void on_chkInRed_clicked();
    void on_chkMoAlwayOpen_clicked(bool checked);
    void on_chkUVPwmPolar_clicked(bool checked);
    void on_chkUVGatePolar_clicked(bool checked);
    void on_groupStandby_clicked();
    void on_groupFirstPulse_clicked();
    void on_cmbBrand_activated(int index);
    void on_rbtnAnalog5_clicked();
    void on_rbtnAnalog10_clicked();
    void on_spinCO2MaxPower_editingFinished();
    void on_spinCO2MinFreq_editingFinished();
    void on_spinCO2MaxFreq_editingFinished();
    void on_spinFirstPulseStartPower_editingFinished();
    void on_spinFirstPowerAdd_editingFinished();
    void on_spinStandbyPeriod_editingFinished();
    void on_spinStandbyPulseWidth_editingFinished();
    void on_spinIPGMinFreq_editingFinished();
    void on_spinIPGMaxFreq_editingFinished();
    void on_spinMoOpenDelay_editingFinished();
    void on_spinUVMinFreq_editingFinished();
    void on_spinUVMaxFreq_editingFinished();
    void on_spinYAGMinFreq_editingFinished();
    void on_spinYAGMaxFreq_editingFinished();
    void on_spinBlueMaxPower_editingFinished();
    void on_spinBlueMinFreq_editingFinished();
    void on_spinBlueMaxFreq_editingFinished();
    void on_spinBluePreviewFreq_editingFinished();
    void on_spinBluePreviewPower_editingFinished();
    void on_btnOpenLaser_clicked();
    void on_btnCloseLaser_clicked();
    void on_btnLook_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows the kind's tab and sets the test frequency range and values;
    // loading: the step of a load, not of a click.
    void typeStep(int type, bool loading);
    void chooseType(int type);
    void setMopaPulseVisible();
    void storeSwitch(const char* key, bool on);
    // Stores a spin box and pushes the laser block.
    void storeAndPush(const char* key, QDoubleSpinBox* box);
    void storeMinFreq(const char* key, QDoubleSpinBox* box);
    void storeMaxFreq(const char* key, QDoubleSpinBox* box);
    QString sourceKey(const char* pattern, const char* source) const;

    Ui::SettingLaserForm* ui;
    QTimer m_testTimer;
};
