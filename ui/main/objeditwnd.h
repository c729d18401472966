#pragma once

#include <QWidget>

class QTabWidget;
class QVBoxLayout;

namespace Ui {
class ObjEditWnd;
}

// Holder of the object property pages in the property dock: a tab widget
// whose bar the main window hides, so only code chooses the page.
class ObjEditWnd : public QWidget
{
    Q_OBJECT
public:
    explicit ObjEditWnd(QWidget* parent = nullptr);
    ~ObjEditWnd() override;

    QTabWidget* tabWidget() const;
    QVBoxLayout* verticalLayout() const;

private:
    Ui::ObjEditWnd* ui;
};
