#pragma once

#include <QWidget>

namespace Ui {
class mainframeless;
}

// The application's one top-level window: a frameless window with its own
// title strip. The main window will live below the strip.
class mainframeless : public QWidget
{
    Q_OBJECT
public:
    explicit mainframeless(QWidget* parent = nullptr);
    ~mainframeless() override;

private slots:
    void on_btnClose_clicked();

private:
    Ui::mainframeless* ui;
};
