/*
 * Edits a fixed set of marking parameters directly in the settings store, with no apply step. The
 * constructor pairs the editors with parameter names and connects them; showEvent picks the key
 * prefix of the current laser and fills the editors. A finished edit is then written under that
 * same prefix, so the dialog has to be shown before its keys are meaningful.
 */
#include "editmarkparamdialog.h"
#include "ui_editmarkparamdialog.h"

#include <QDoubleSpinBox>

#include <utility>

#include "app/services/appproperties.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"

EditMarkParamDialog::EditMarkParamDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EditMarkParamDialog)
{
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);

    // Parameter name of each editor ("<prefix>MARK_PARAM/<name>"); the
    // maximum speed has none: it is neither filled nor stored.
    const std::pair<QDoubleSpinBox*, const char*> editors[] = {
        {ui->dspinMarkSpeed, "markSpeed"},         {ui->dspinMarkPower, "power"},
        {ui->dspinRepeatCount, "markCount"},       {ui->dspinDotValue, "markPoint"},
        {ui->dspinMarkFreq, "freq"},               {ui->dspinMaxMarkSpeed, nullptr},
        {ui->dspinMarkPulseWidth, "pulseWidth"},   {ui->dspinJumpSpeed, "jumpSpeed"},
        {ui->dspinLaserOnDelay, "laserOnDelay"},   {ui->dspinLaserOffDelay, "laserOffDelay"},
        {ui->dspinJumpDelay, "jumpDelay"},         {ui->dspinPolygonDelay, "polygonDelay"},
        {ui->dspinMarkEndDelay, "markEndDelay"},   {ui->dspinPreviewSpeed, "previewSpeed"},
    };
    for (const auto& [editor, key] : editors) {
        // The two lists grow together, so one index addresses an editor and its name; the empty
        // name keeps them aligned.
        m_editors.append(editor);
        m_names.append(key ? QLatin1String(key) : QString());
        if (!key)
            continue;
        const QString name = QLatin1String(key);
        QDoubleSpinBox* spin = editor;
        // The lambda holds the bare name and builds the full key when the edit finishes, because
        // the prefix can change with every show.
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, spin, name] {
            if (m_pParamManage)
                m_pParamManage->setParam(keyOf(name), spin->value());
        });
    }
    ui->lblMarkPulseWidth->hide();
    ui->dspinMarkPulseWidth->hide();
    // The close button is joined to on_btnClose_clicked by name.
}

EditMarkParamDialog::~EditMarkParamDialog()
{
    delete ui;
}

QString EditMarkParamDialog::keyOf(const QString& name) const
{
    return m_strPrefix + QLatin1String(SettingKeys::MarkParamGroup) + QLatin1Char('/') + name;
}

void EditMarkParamDialog::showEvent(QShowEvent* event)
{
    if (m_pParamManage) {
        // Has to precede the loop, as keyOf puts this prefix in front of every name.
        m_strPrefix = LaserType::keyPrefix(m_pParamManage->readParam(QLatin1String(SettingKeys::LaserType)).toInt());
        for (int i = 0; i < m_editors.size(); ++i) {
            // setValue does not emit editingFinished, so filling the editors writes nothing back
            // to the store.
            if (!m_names.at(i).isEmpty())
                m_editors.at(i)->setValue(double(m_pParamManage->readParam(keyOf(m_names.at(i))).toFloat()));
        }
    }
    activateWindow();
    QDialog::showEvent(event);
}

void EditMarkParamDialog::on_btnClose_clicked()
{
    close();
}
