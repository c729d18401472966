#pragma once

#include "app/widgets/cframelessdialog.h"

class EngineContext;
class QTimer;
class QWMainWindow;

namespace Ui {
class mainframeless;
}

// The style sheet of the strip's window buttons for the picture
// ":/images/images/<name>.png".
QString GenBtnStyleSheet(QString name);

// The application's one top-level window: a 45 px strip (logo, settings and
// open buttons, the current document's name, the version) above the main
// window, which it builds over the running engine it is handed. It maximises
// itself on its first show and starts the main window 500 ms later.
class mainframeless : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit mainframeless(EngineContext& context, QWidget* parent = nullptr);
    ~mainframeless() override;

    EngineContext& context() const { return m_context; }
    QWMainWindow* mainWindow() const { return m_pMainWindow; }

    void setTitleText(QString text);
    QString getTitleText() const;

signals:
    // The main window's start-up (work area, start-up document) is done.
    void initShown();

public slots:
    void initShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_toolBtnNew_clicked();
    void on_toolBtnOpen_clicked();
    void on_toolBtnSetting_clicked();
    void on_toolBtnCustom_clicked();
    void on_toolBtnSave_clicked();
    void on_toolBtnSaveAs_clicked();
    void on_btnMin_clicked();
    void on_btnMax_clicked();
    void on_btnClose_clicked();

private:
    Ui::mainframeless* ui;
    EngineContext& m_context;
    QWMainWindow* m_pMainWindow = nullptr;
    QTimer* m_pInitTimer = nullptr;

    // The first show happened; once per process, not per window.
    static bool s_bShowInited;
};
