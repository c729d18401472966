#pragma once

#include "ui/settings/settingpage.h"

class EditObjectView;

namespace Ui {
class SettingLaserWnd;
}

// Page 3 of the settings dialog: switches the laser on for a test (power,
// frequency, emission time) and off again, and corrects the current laser
// type's maximum power from a power measured at the output. The laser the
// page switched on is switched off when the page is left and, should the
// link drop meanwhile, as soon as the machine is reachable again.
class SettingLaserWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingLaserWnd(QWidget* parent = nullptr);
    ~SettingLaserWnd() override;

    // Key of the maximum power the correction changes for a laser type.
    static QString maxPowerKey(int laserType);
    // The corrected maximum (per cent, 0..100) from the stored one.
    static int correctedMaxPower(int stored, double target, double measured);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_btnOpenLaser_clicked();
    void on_btnCloseLaser_clicked();
    void on_btnPowerAdjust_clicked();
    void linkStatusChanged(char status);

private:
    void laserOff();

    Ui::SettingLaserWnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    bool m_bLaserOn = false;  // switched on here and not yet off
    bool m_bOffOwed = false;  // the link dropped while it was on
};
