/*
 * Provides the common frame of the axis measuring dialogs: a designer form whose two grids are
 * filled at run time with value rows and buttons. The constructor fetches the grids first, so a
 * derived constructor can call addRow() and addButton() right away. A field's object name is the
 * key to its caption and unit labels. myexec() shows the dialog and blocks in a local event loop
 * until finished() is emitted.
 */
#include "ui/settings/motormeasuredialog.h"
#include "ui_motormeasuredialog.h"

#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "ui/settings/settingsform.h"

MotorMeasureDialog::MotorMeasureDialog(QWidget* parent)
    : CFramelessDialog(parent)
    , ui(new Ui::MotorMeasureDialog)
{
    ui->setupUi(this);
    m_pRows = ui->gridRows;
    m_pButtons = ui->gridButtons;
    setTitleBar(this);
    addSubTitleWidget(ui->labelTitle);
    setModal();
    // Both objects are looked up, not owned; the derived dialogs test them for null before use.
    m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
}

MotorMeasureDialog::~MotorMeasureDialog()
{
    delete ui;
}

void MotorMeasureDialog::setTitleText(const QString& text)
{
    ui->labelTitle->setText(text);
}

QDoubleSpinBox* MotorMeasureDialog::addRow(const char* name, const QString& caption, const QString& unit, double min,
                                           double max, int decimals, double value)
{
    QDoubleSpinBox* s = SettingsForm::number(this, name, min, max, decimals, value, unit, caption);
    const QByteArray captionName = QByteArray("label_") + name;
    const QByteArray unitName = QByteArray("unit_") + name;
    // The current row count is the new row's index, so rows stack in call order. A field
    // "dspinSpeed" gets the labels "label_dspinSpeed" and "unit_dspinSpeed", which captionLabel()
    // and unitLabel() search for.
    SettingsForm::valueRow(m_pRows, m_pRows->rowCount(), 0, captionName.constData(), caption, s, unitName.constData(),
                           unit);
    return s;
}

QLabel* MotorMeasureDialog::unitLabel(const char* fieldName) const
{
    return findChild<QLabel*>(QLatin1String("unit_") + QLatin1String(fieldName));
}

QLabel* MotorMeasureDialog::captionLabel(const char* fieldName) const
{
    return findChild<QLabel*>(QLatin1String("label_") + QLatin1String(fieldName));
}

QPushButton* MotorMeasureDialog::addButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setFont(SettingsForm::pageFont(15));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    // Two buttons per row, filled left to right: the third one (m_nButtons is 2) lands in row 1,
    // column 0. A button hidden later still uses up its cell.
    m_pButtons->addWidget(b, m_nButtons / 2, m_nButtons % 2);
    ++m_nButtons;
    return b;
}

void MotorMeasureDialog::tell(const QString& text)
{
    showInformation(nullptr, tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MotorMeasureDialog::myexec()
{
    QEventLoop loop;
    connect(this, qOverload<>(&MotorMeasureDialog::finished), &loop, &QEventLoop::quit);
    show();
    loop.exec();
}
