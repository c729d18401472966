#pragma once

#include <QDialog>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

class EditObjectView;
class EditParamTableDialog;
class MotorDeepSetDialog;
class ParamManage;
class ParamTemplateDialog;

namespace Ui {
class MarkPageWnd;
}

// The marking page in the device panel: starts, pauses, stops and previews
// jobs, follows their progress and mark time, chooses the mark mode and
// edits the current pen's main parameters; on G-code machines it also jogs
// the head. It keeps no job state of its own: the captions of btnMark,
// btnPreview and btnPauseMark are the state.
//
// Positions shown are device millimetres with the origin at the field
// centre and Y up; the machine reports them from the top-left corner, Y down.
class MarkPageWnd : public QDialog
{
    Q_OBJECT
public:
    MarkPageWnd(EditObjectView* view, QWidget* parent);
    ~MarkPageWnd() override;

    QSize sizeHint() const override { return QSize(100, 100); }

    void getLastXYZ(float& x, float& y, float& z);
    void setBtnMoveSize(int size);
    // Widens the page 500 ms later when its content does not fit in it.
    void tryAvoidMarkPageScrollBar(QWidget* widget);
    bool changeLaserType();
    void setPowerEnabled(bool enabled);

    // The time text of the page: "标刻时间:" mm:ss.zzz, two spaces, the pass
    // count and "次"; minutes are not folded into hours.
    static QString markTimeText(qint64 ms, int passes);

    ParamTemplateDialog* paramTemplateDialog() const { return m_pParamTemplateDialog; }
    MotorDeepSetDialog* motorDeepSetDialog() const { return m_pMotorDeepSetDialog; }

    // How long a start waits for the machine's fault block, ms.
    static constexpr int kFaultReadMs = 2000;

public slots:
    // The page's refresh and its job start, position and preview entries are
    // virtual: a test puts a page of its own in their place.
    virtual void updateShow();
    void updateParam();
    void paramDiaClose();
    // Every machine-settings page and the machine's own key reach these.
    virtual void on_btnMark_clicked();
    virtual void on_btnPreview_clicked();
    void on_btnPauseMark_clicked();
    // Stops a running job; nothing when none runs, so it never starts one.
    void stopMarking();
    void setEnableUIButMarkParam(bool enable);
    void triSignalSlot(int type);
    void markTimeOut();
    void updateXYZ();
    virtual void startXYZTimer();
    void stopXYZTimer();
    void reject() override {}

signals:
    void markEnd();
    void showHighParam();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Mark modes.
    void on_cmbMarkMode_activated(int index);
    void on_btnRetutnZero_clicked();
    void on_dspinMotor1Diameter_editingFinished();
    // Parameters and presets.
    void on_sliderPower_valueChanged(int value);
    void on_sliderSpeed_valueChanged(int value);
    void on_spinRepeatCount_editingFinished();
    void on_spinMarkPoint_editingFinished();
    void on_spinPulseWidth_editingFinished();
    void on_spinDPI_editingFinished();
    void on_dspinPower_editingFinished();
    void on_dspinSpeed_editingFinished();
    void on_cmbPen_activated(int index);
    void on_cmbMode_activated(int index);
    void on_btnChanged_clicked();
    void on_btnHighParam_clicked();
    void on_btnParamTemplate_clicked();
    // Motion and tests.
    void on_toolBtnMoveLeft_clicked();
    void on_toolBtnMoveRight_clicked();
    void on_toolBtnMoveFront_clicked();
    void on_toolBtnMoveBack_clicked();
    void on_toolBtnMoveReset_clicked();
    void on_btnLaserOn_clicked();
    void on_btnLaserOff_clicked();
    void on_spinMoveStep_editingFinished();
    void on_btnAdjustFocus_clicked();

    void onConnectStatusChanged(char state);
    void onDevErrorChanged(int type, int error);

private:
    void buildForm();
    ParamManage* store() const;
    QVariant setting(const char* key) const;
    bool isGcodeDevice() const;
    // "fiber/" or "blue/", with "grbl/" after it on a G-code device.
    QString laserFolder() const;
    // The checks shared by start and preview; false when refused (message shown).
    bool documentHasContent();
    bool faultsAllowStart();
    // Both of the above, with the machine's keys held off meanwhile.
    bool checksAllowStart();
    // The answer of startMark or startPreview: true, with the message shown,
    // for -2 (noLinkText) and -1 (out of the field).
    bool startRefused(int result, const QString& noLinkText);
    void refuse(const QString& text, bool yesButton = false);
    void enterMarking();
    // Back to idle after a job: the end of a job, a stop or a failure.
    void leaveMarking(bool clearBar);
    void failJob(const QString& reason);
    void positionGate();
    void updateModeButton(int mode);
    void editPen(const QString& key, const QVariant& value);
    void setSliderCaption(bool power, int value);
    double maxMarkSpeed() const;
    void updateRemainTime(int progress);
    // dspinPower and dspinSpeed from the page's copy of the pen.
    void showPercentEditors();
    void jog(float dx, float dy);
    static void applyMarkPageMinimumWidth(MarkPageWnd* page, QWidget* widget);

    Ui::MarkPageWnd* ui;
    EditObjectView* m_pEditObjectView = nullptr;
    QTimer* m_pMarkTimer = nullptr;
    int m_nMarkTicks = 0;
    EditParamTableDialog* m_pParamTableDialog = nullptr;
    QMap<QString, QVariant> m_mapPenParam;
    ParamTemplateDialog* m_pParamTemplateDialog = nullptr;
    MotorDeepSetDialog* m_pMotorDeepSetDialog = nullptr;
    QString m_strPreviewCaption;
    int m_nMarkPassCount = 0;
    int m_nLastProgress = 0;
    QTimer m_xyzTimer;
    float m_fLastX = 0;
    float m_fLastY = 0;
    float m_fLastZ = 0;
    int m_nXYZSameCount = 0;
    QSet<QWidget*> m_setMarkParamWidgets;
    bool m_bUpdating = false; // the refresh is setting the editors
    bool m_bDeciding = false; // a start or preview is being decided (fault read)
};
