#pragma once

#include "ui/pages/propertypage.h"

class QButtonGroup;

namespace Ui {
class Edit3DWnd;
}

// 3D models (type 13): engraving mode (glass inner engraving or relief),
// model lengths in mm with a proportional lock, dot pitch, Z centre offset,
// relief angle step, the process-wide material height and index, the texture
// switches and the view direction. Lives as the tab "3D".
class Edit3DWnd : public PropertyPage
{
    Q_OBJECT
public:
    Edit3DWnd(EditObjectView* view, QWidget* parent = nullptr);
    ~Edit3DWnd() override;

    void update3DTypeShow(int type);
    // A model higher than the material is cut to 0.9 x the material height.
    void makeSureZLenSafe();
    void setEditEnable(bool on);
    void updateTextureEnable(bool on);

protected:
    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;

private slots:
    void on_dspin3DDensity_editingFinished();
    void on_dspin3DLayerNum_editingFinished();
    void on_dspin3DDotPitch_editingFinished();
    void on_chk3DReverse_clicked();
    void on_btnTest_clicked();
    void on_chk3DObjLockXYZ_clicked();
    void on_dspin3DObjXLen_editingFinished();
    void on_dspin3DObjYLen_editingFinished();
    void on_dspin3DObjZLen_editingFinished();
    void on_dspin3DMatIOR_editingFinished();
    void on_btnZAxis_clicked();
    void on_dspin3DMatZLen_editingFinished();
    void on_dspin3DObjZOffset_editingFinished();
    void btnDirectionClicked(int id);
    void on_chk3DTextureEnable_clicked();
    void on_dspin3DTextureContrast_editingFinished();
    void on_chk3DTextureInverse_clicked();
    void btn3DTypeClicked(int id);
    void on_btnView3DMesh_clicked();
    void on_dspin3DAngleStep_editingFinished();

private:
    // After a length edit: with the lock on the object changed the other
    // lengths, so show them; the height may then exceed the material.
    void afterLengthEdit(bool alwaysCheckHeight);

    Ui::Edit3DWnd* ui;
    QButtonGroup* m_pDirectionGroup = nullptr;
    QButtonGroup* m_pTypeGroup = nullptr;
};
