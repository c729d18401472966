#include "ui/settings/motormeasuredialog.h"

#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "ui/settings/settingsform.h"

MotorMeasureDialog::MotorMeasureDialog(QWidget* parent)
    : CFramelessDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setProperty("frametype", QStringLiteral("frameless"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    // The title bar: the style sheet paints frames and labels of type "top".
    auto* bar = new QFrame(this);
    bar->setProperty("type", QStringLiteral("top"));
    auto* top = new QHBoxLayout(bar);
    m_pTitle = SettingsForm::label(bar, "labelTitle", QString());
    m_pTitle->setAlignment(Qt::AlignCenter);
    m_pTitle->setProperty("type", QStringLiteral("top"));
    top->addWidget(m_pTitle, 1);
    m_pBtnClose = new QPushButton(bar);
    m_pBtnClose->setObjectName(QStringLiteral("btnClose"));
    m_pBtnClose->setProperty("type", QStringLiteral("close"));
    m_pBtnClose->setShortcut(QKeySequence(Qt::Key_Escape));
    m_pBtnClose->setFixedSize(20, 20);
    m_pBtnClose->setAutoDefault(false);
    m_pBtnClose->setFocusPolicy(Qt::NoFocus);
    m_pBtnClose->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/images/images/light_btn_close.png);}"));
    top->addWidget(m_pBtnClose);
    page->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    page->addLayout(body);
    m_pRows = new QGridLayout;
    m_pRows->setVerticalSpacing(15);
    body->addLayout(m_pRows);
    m_pButtons = new QGridLayout;
    body->addLayout(m_pButtons);
    body->addStretch();

    setTitleBar(this);
    addSubTitleWidget(m_pTitle);
    setModal();
    m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
}

void MotorMeasureDialog::setTitleText(const QString& text)
{
    m_pTitle->setText(text);
}

QDoubleSpinBox* MotorMeasureDialog::addRow(const char* name, const QString& caption, const QString& unit, double min,
                                           double max, int decimals, double value)
{
    QDoubleSpinBox* s = SettingsForm::number(this, name, min, max, decimals, value, unit, caption);
    const QByteArray captionName = QByteArray("label_") + name;
    const QByteArray unitName = QByteArray("unit_") + name;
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
