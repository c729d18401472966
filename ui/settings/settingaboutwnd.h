#pragma once

#include <QString>
#include <QTimer>

#include <functional>

#include "ui/settings/settingpage.h"

namespace Ui {
class SettingAboutWnd;
}
class QLabel;

// Page 1 of the settings dialog: the program's and the machine's versions,
// the licence texts, the firmware upgrade with its progress, and the special
// functions shown when "SYS/Magic" holds the access code.
class SettingAboutWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingAboutWnd(QWidget* parent = nullptr);
    ~SettingAboutWnd() override;

    // The firmware file picker; tests answer it instead of the platform's
    // dialog. An empty answer is a cancelled pick.
    using FilePickHook = std::function<QString()>;
    static void setFilePickHook(FilePickHook hook);

    // How long the progress may stand still before the upgrade counts as
    // stalled, in ms.
    void setStallTimeout(int ms) { m_nStallMs = ms; }

public slots:
    void updateOtaProgress();

private slots:
    void on_btnOtaFirmwareInfo_clicked();
    void on_btnOtaExec_clicked();
    void on_btnStopFault_clicked();
    void on_btnModifyDev_clicked();
    void on_btnModifyDevID_clicked();
    void on_btnLicense_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshDevModelLabel();
    void refreshDevIdLabel();
    // Shows the field of the hardware information after the caption and
    // asks again, a few times a second apart, until it reads what was sent.
    void reReadHwLabel(QLabel* label, const QString& caption, const QString& field, const QString& sent);
    // Ends a running upgrade: the picking and start buttons work again.
    void endUpgrade();
    bool magicShown() const;

    Ui::SettingAboutWnd* ui;
    QString m_strFirmwarePath;
    // What was written to the machine, until its report reads it back.
    QString m_strSentModel;
    QString m_strSentId;
    int m_nReReads = 0;
    QTimer m_pollTimer;   // single shot, 500 ms
    int m_nLastProgress = -1;
    qint64 m_nLastChangeMs = 0;
    int m_nStallMs = 60000;
};
