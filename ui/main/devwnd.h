#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class EditObjectView;
class ParamManage;
class QVBoxLayout;
class QWMainWindow;

namespace Ui {
class devWnd;
}

// The device panel at the top of the device dock: the one button that
// connects and disconnects, and the picture and name of the connected
// model. It talks to the machine only through the facade, and shows the
// connected state only once the main window has read the machine's
// parameters (connectStatusChangedUI). Below the device area its outer
// layout holds the marking page and the pen table, which the main window
// adds through verticalLayout().
class devWnd : public QWidget
{
    Q_OBJECT
public:
    explicit devWnd(QWidget* parent = nullptr);
    ~devWnd() override;

    QVBoxLayout* verticalLayout() const;
    // Picture and name of the model in a hardware-information map ("dev").
    void updateUI(QMap<QString, QVariant> hwInfo);
    int status() const { return m_nStatus; }
    bool isScanning() const { return m_bScanning; }

public slots:
    void on_connectBtn_clicked();
    void onConnectStatusChanged(char status);
    void scanDevFinishSlot(int connectType);

private:
    void showConnecting(bool connecting);
    bool scanWiFiEnabled() const;

    Ui::devWnd* ui;
    ParamManage* m_pParamManage = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QWMainWindow* m_pMainWindow = nullptr;
    bool m_bScanning = false;
    int m_nStatus = 0;
};
