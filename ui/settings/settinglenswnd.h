#pragma once

#include <QString>

#include "ui/settings/settingpage.h"

namespace Ui {
class SettingLensWnd;
}
class QButtonGroup;
class QDoubleSpinBox;
class RedLaserParamDialog;
class SetLenOtherDialog;

// Page 4 of the settings dialog: the galvo lens of one of two lens types
// (field size, swap and mirror flags, correction factors, red-light scale
// and offset), stored under "LENSTYPE<n>_" and sent as the lens block (3) and
// the calibration block (2); a lens test mark, the red-light preview and a
// scale computed from a measured test square.
class SettingLensWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingLensWnd(QWidget* parent = nullptr);
    ~SettingLensWnd() override;

    void initCalPageData();

private slots:
    void on_dspinDistorX_editingFinished();
    void on_dspinDistorY_editingFinished();
    void on_dspinOrthoX_editingFinished();
    void on_dspinOrthoY_editingFinished();
    void on_dspinTrapezoidX_editingFinished();
    void on_dspinTrapezoidY_editingFinished();
    void on_dspinScaleX_editingFinished();
    void on_dspinScaleY_editingFinished();
    void on_dspinRedLaserScaleX_editingFinished();
    void on_dspinRedLaserScaleY_editingFinished();
    void on_dspinRedLaserOffsetX_editingFinished();
    void on_dspinRedLaserOffsetY_editingFinished();
    void on_dspinLensSize_editingFinished();
    void on_dspinRectSize_editingFinished();
    void on_dspinMarkSpeed_editingFinished();
    void on_dspinMarkFreq_editingFinished();
    void on_dspinMarkPower_editingFinished();
    void on_chkXYSwap_clicked();
    void on_chkXReverse_clicked();
    void on_chkYReverse_clicked();
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_btnLeft_clicked();
    void on_btnRight_clicked();
    void on_btnCalcScaleX_clicked();
    void on_btnCalcScaleY_clicked();
    void on_btnMark_clicked();
    void on_btnRedLaser_clicked();
    void on_btnRedLaserParam_clicked();
    void on_btnOther_clicked();
    void radioLensTypeClicked(int id);
    void setLenOtherFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString key(const char* name) const { return m_strPrefix + QLatin1String(name); }
    // Stores the box's value under the key and sends the calibration block.
    void storeCoefficient(const char* name, QDoubleSpinBox* box);
    // Offsets keep to what the calibration block carries for the field size
    // and scales shown; with store, an offset the new range clamped is stored.
    void limitOffsets(bool store);
    void calcScale(QDoubleSpinBox* scale, const char* name);
    void updateMainWindowLens(int size);
    void storeOffset(const char* name, QDoubleSpinBox* box);

    Ui::SettingLensWnd* ui;
    QString m_strPrefix;
    QButtonGroup* m_pLensTypes = nullptr;
    RedLaserParamDialog* m_pRedLaserParam = nullptr;
    SetLenOtherDialog* m_pLenOther = nullptr;
};
