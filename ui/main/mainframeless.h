#pragma once

#include <QWidget>

class AppContext;

namespace Ui {
class mainframeless;
}

// The application's one top-level window: a frameless window with its own
// title strip. The main window will live below the strip. It is handed the
// running engine and passes it on to the windows it makes.
class mainframeless : public QWidget
{
    Q_OBJECT
public:
    explicit mainframeless(AppContext& context, QWidget* parent = nullptr);
    ~mainframeless() override;

    AppContext& context() const { return m_context; }

private slots:
    void on_btnClose_clicked();

private:
    Ui::mainframeless* ui;
    AppContext& m_context;
};
