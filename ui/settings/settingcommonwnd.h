#pragma once

#include <QStringList>

#include <functional>

#include "ui/settings/settingpage.h"

namespace Ui {
class SettingCommonWnd;
}

// Page 0 of the settings dialog: language, start-up file, network scanning,
// arrow-key steps, preview power, the machine's fault checks and the DXF
// hatch conversion.
class SettingCommonWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingCommonWnd(QWidget* parent = nullptr);
    ~SettingCommonWnd() override;

    // Sends the four fault-check switches to the machine.
    void setErrorFlag();

    // What a confirmed language change runs once the document is taken care
    // of: by default quit and start the program again. Tests replace it.
    using RestartHook = std::function<void()>;
    static void setRestartHook(RestartHook hook);

    // Codes of the offered language packs, in the order of the entries.
    QStringList languageCodes() const { return m_listLang; }

private slots:
    void on_cmbLang_activated(int index);
    void on_chkOpenLastFile_clicked();
    void on_chkEnableScanWiFi_clicked();
    void on_dspinKeyArrow_editingFinished();
    void on_dspinKeyArrowShfit_editingFinished();
    void on_dspinKeyArrowCtrl_editingFinished();
    void on_dspinPreviewPower_editingFinished();
    void on_dspinGRBLLens_editingFinished();
    void on_chkSlope_clicked();
    void on_chkCoverOpen_clicked();
    void on_chkFireCheckOpen_clicked();
    void on_chkFanCheckOpen_clicked();
    void on_chkDXFHatchToPath_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLanguages();
    // Shows or hides the preview and fault rows for the connected model.
    void applyModel(bool isConnected, const QString& model);
    // The fault bits whose switches the model shows.
    static int shownFaultBits(const QString& model);

    Ui::SettingCommonWnd* ui;
    QStringList m_listLang;
    QString m_strModel; // upper case, of the last show while connected
};
