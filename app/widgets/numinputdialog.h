#pragma once

#include <QDialog>

namespace Ui {
class NumInputDialog;
}

// Asks for one whole number (1 to 100000) with a title, a name and a unit.
class NumInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NumInputDialog(QWidget* parent = nullptr);
    ~NumInputDialog() override;

    void setTitleNameUnit(const QString& title, const QString& name, const QString& unit);
    float value() const;

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    Ui::NumInputDialog* ui;
};
