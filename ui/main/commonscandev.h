#pragma once

#include <QDateTime>
#include <QTimer>

#include <atomic>

#include "app/widgets/cframelessdialog.h"

class EditObjectView;
class ParamManage;
class QButtonGroup;
class QListWidgetItem;

namespace Ui {
class CommonScanDev;
}

// Chooses how to reach a machine (USB serial or network), scans for
// machines of that kind, lists them and connects the chosen one through the
// facade. The full dialog scans whenever it is shown; in only-USB mode it
// lists the machines the device panel's own USB scan validated.
class CommonScanDev : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kScanSeconds = 5;
    static constexpr int kListRefreshMs = 500;

    explicit CommonScanDev(QWidget* parent = nullptr);
    ~CommonScanDev() override;

    void setOnlyUSB(bool onlyUSB) { m_bOnlyUSB = onlyUSB; }
    // Seconds a scan lasts at least (kScanSeconds); a test on loopback may
    // shorten it, the list still waits for the scanner to finish.
    void setScanTime(int seconds) { m_nScanTime = seconds; }

public slots:
    void updateDevListShow();
    void btnConnectTypeClicked(int id);
    void on_btnRefresh_clicked();
    void on_btnConnect_clicked();
    void on_btnWndClose_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int connectType() const;
    void clearList();
    QListWidgetItem* addDevItem(const QString& text, const QVariantMap& dev);
    // The final list: the empty note or the list, Connect, the first line.
    void showResult();

    Ui::CommonScanDev* ui;
    bool m_bOnlyUSB = false;
    ParamManage* m_pParamManage = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QTimer m_listTimer;
    QDateTime m_scanStart;
    int m_nScanTime = kScanSeconds;
    // Set on the GUI thread when the list is final (or the dialog hides);
    // the wait dialog's worker waits for it.
    std::atomic_bool m_bScanEnded{true};
    // The scan's wait dialog is up (modal: the dialog takes no click).
    bool m_bWaiting = false;
    QButtonGroup* m_pTypeGroup = nullptr;
};
