#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class ParamManage;
class QDoubleSpinBox;

namespace Ui {
class EditMarkParamDialog;
}

// The job's mark and preview parameters of the current laser kind, kept in
// the settings store under "<prefix>MARK_PARAM/<name>" ("FIBER_MARK_PARAM/
// markSpeed"); the job builders read them. Values in each key's own unit.
// The prefix is chosen from "LASER/iLaserType" at every show.
class EditMarkParamDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditMarkParamDialog(QWidget* parent = nullptr);
    ~EditMarkParamDialog() override;

    QString laserPrefix() const { return m_strPrefix; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnClose_clicked();

private:
    QString keyOf(const QString& name) const;

    Ui::EditMarkParamDialog* ui;
    ParamManage* m_pParamManage = nullptr;
    QString m_strPrefix;
    QList<QDoubleSpinBox*> m_editors;
    QStringList m_names; // parameter name per editor; empty for the maximum speed
};
