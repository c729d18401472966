#pragma once

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QToolButton;
class QWMainWindow;

namespace Ui {
class PositionWnd;
}

// The position panel of the main tool bar: centre and size of the selection
// in device millimetres (origin at the field centre, Y up), the aspect lock
// the canvas also reads (object name "btnLock"), the rotate step in degrees
// and the mark-selected-only switch. Edits go to the main window.
class PositionWnd : public QWidget
{
    Q_OBJECT
public:
    // parent must be the main window.
    explicit PositionWnd(QWMainWindow* parent);
    ~PositionWnd() override;

    QDoubleSpinBox* dspinPosX() const;
    QDoubleSpinBox* dspinPosY() const;
    QDoubleSpinBox* dspinWidth() const;
    QDoubleSpinBox* dspinHeight() const;
    QDoubleSpinBox* dspinSysStep() const;
    QToolButton* btnLock() const;
    QCheckBox* chkSelMark() const;

    // Centre and size of the selection, device mm; the boxes clamp.
    void showSelection(double x, double y, double w, double h);
    // Nothing selected: the four boxes stand empty rather than keep the
    // values of an object that is gone (a new document, a deletion).
    void showNoSelection();

private slots:
    // Connected by name by the form.
    void on_dspinPosX_editingFinished();
    void on_dspinPosY_editingFinished();
    void on_dspinWidth_editingFinished();
    void on_btnLock_clicked(bool checked);
    void on_dspinHeight_editingFinished();
    void on_chkSelMark_clicked();

private:
    Ui::PositionWnd* ui;
    QWMainWindow* m_pMainWindow;
};
