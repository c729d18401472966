#pragma once

#include "app/widgets/cframelessdialog.h"

class EditObjectView;
class ParamManage;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace Ui {
class MotorMeasureDialog;
}

// What the three axis measuring dialogs share: a frameless, window-modal
// dialog with a title bar (title label and close button), a grid of value
// rows (caption, field, unit) and a row of action buttons, none of which
// takes the keyboard focus. Each hands its result back through a signal.
class MotorMeasureDialog : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit MotorMeasureDialog(QWidget* parent = nullptr);
    ~MotorMeasureDialog() override;

    // Shows the dialog and runs a local event loop until finished().
    void myexec();

signals:
    void finished();

protected:
    void setTitleText(const QString& text);
    QDoubleSpinBox* addRow(const char* name, const QString& caption, const QString& unit, double min, double max,
                           int decimals, double value);
    QPushButton* addButton(const char* name, const QString& text);
    // Every value's unit label, by the field's object name.
    QLabel* unitLabel(const char* fieldName) const;
    QLabel* captionLabel(const char* fieldName) const;
    // The information box of a refused action; the dialog stays as it is.
    static void tell(const QString& text);

    EditObjectView* m_pEditObject = nullptr;
    ParamManage* m_pParamManage = nullptr;
    // The form's grids of value rows and of action buttons.
    QGridLayout* m_pRows = nullptr;
    QGridLayout* m_pButtons = nullptr;
    int m_nButtons = 0;

private:
    Ui::MotorMeasureDialog* ui;
};
