#pragma once

#include <QDialog>

namespace Ui {
class SettingMain;
}

// The machine settings dialog: a frameless pop-up with a column of page
// buttons and a page area. Pages are built on first use, live as children of
// the page area until the dialog goes, and fill themselves when shown; the
// dialog holds no settings and talks to no machine.
class SettingMain : public QDialog
{
    Q_OBJECT
public:
    enum WND_TYPE {
        WND_COMMON = 0,
        WND_ABOUT = 1,
        WND_LASER = 2,
        WND_LASER_TEST = 3,
        WND_LENS = 4,
        WND_LENS_HPARAM = 5,
        WND_MOTOR = 6,
        WND_MOTOR2 = 7,
        WND_FOCUS_DEPTH = 8,
        WND_LENS_CAL = 9,
        WND_COUNT = 10
    };
    Q_ENUM(WND_TYPE)

    // Builds a page of one type with the page area as its parent.
    using PageFactory = QWidget* (*)(QWidget* parent);
    // The factory of a page type (ui/settings/settingpagetable.cpp); a type
    // outside 0..9 has none.
    static PageFactory pageFactory(int type);

    explicit SettingMain(QWidget* parent = nullptr);
    ~SettingMain() override;

    // Makes the page of the type the visible one, building it on first use.
    // A type outside 0..9 hides the current page and shows none.
    bool openSettingWnd(WND_TYPE type);

    // The page of a type once built, else null.
    QWidget* page(WND_TYPE type) const;
    WND_TYPE currentType() const { return m_eCurType; }

private slots:
    void on_btnCommon_clicked();
    void on_btnAbout_clicked();
    void on_btnLaser_clicked();
    void on_btnLaserTest_clicked();
    void on_btnLens_clicked();
    void on_btnLensHParam_clicked();
    void on_btnMotor_clicked();
    void on_btnMotor2_clicked();
    void on_btnFocusDepth_clicked();
    void on_btnLensCal_clicked();
    void on_btnWndClose_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Only the common and about buttons are offered; the other pages open
    // through openSettingWnd.
    void hideUnofferedButtons();

    Ui::SettingMain* ui;
    WND_TYPE m_eCurType = WND_COMMON;
    QWidget* m_pPages[WND_COUNT] = {};
};
