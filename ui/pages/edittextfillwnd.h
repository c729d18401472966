#pragma once

#include "ui/pages/propertypage.h"

class QButtonGroup;
class QKeyEvent;

namespace Ui {
class EditTextFillWnd;
}

// Outline and hatch of every selected object but images: whether the fill is
// marked, the outline with it and before it, the hatch direction scheme, its
// angle (degrees) and line spacing (mm). Lives as the tab "填充".
class EditTextFillWnd : public PropertyPage
{
    Q_OBJECT
public:
    EditTextFillWnd(EditObjectView* view, QWidget* parent = nullptr);
    ~EditTextFillWnd() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;

private slots:
    void btnFillTypeClicked(int id);
    void on_dspinAngle_editingFinished();
    void on_dspinLineSpace_editingFinished();
    void on_chkOutLine_clicked();
    void on_chkOutLineFirst_clicked();
    void on_btnAngle_0_clicked();
    void on_btnAngle_90_clicked();
    void on_btnAngle_45_clicked();
    void on_chkEnableFill_clicked();

private:
    // "FillMode" from the three switches as they stand after a click.
    int composeFillMode() const;
    void sendAngle(int degrees);

    Ui::EditTextFillWnd* ui;
    QButtonGroup* m_pFillTypeGroup = nullptr;
};
