#pragma once

#include <QObject>
#include <QVariantMap>

#include "objects/cobjbase.h"

class EditObjectView;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayoutItem;
class QPushButton;
class QRadioButton;
class QWidget;

// The 3D engraving rows that several property pages carry. Not a widget: it
// builds its rows into a grid of its own on the page's scrolled contents, and
// the page splices that grid into its own. Reads and writes the selection by
// the owner's object kind, one key at a time, with the same updating guard
// as the pages. Material height, material ratio and the roller direction are
// process-wide values: every object kind reports them and writes them back.
class EditPlane3D : public QObject
{
    Q_OBJECT
public:
    EditPlane3D(EditObjectView* edit, CObjBase::TYPE ownerType, QWidget* parent = nullptr);

    // Builds every row as a child of contents; the grid returned belongs to
    // no layout yet. Called once.
    QGridLayout* initPlane3D(QWidget* contents);
    // Puts grid3D into pageGrid where item stands and moves item one row
    // down; does nothing when item is not in pageGrid.
    static void insertPlane3DBeforeItem(QGridLayout* grid3D, QGridLayout* pageGrid, QLayoutItem* item);

    void updateProperty();
    void setProperty(QVariantMap map);
    using QObject::setProperty;
    void update3DTypeShow(int type);
    void showLabel3DHLine(bool show);
    // Kept for the pages that call it; the rows follow update3DTypeShow.
    void showPlane3D(bool show);

    bool isUpdating() const { return bUpdating; }

public slots:
    void on_dspin3DDotPitch_editingFinished();
    void on_dspin3DObjZLen_editingFinished();
    void on_chk3DReverse_clicked();
    void on_dspin3DObjZOffset_editingFinished();
    void on_dspin3DAngleStep_editingFinished();
    void on_dspin3DMatZLen_editingFinished();
    void on_dspin3DMatIOR_editingFinished();
    void on_chk3DAntiMark_clicked();
    void on_btnZAxis_clicked();
    void btn3DTypeClicked(int id);

private:
    void sendOne(const QString& key, const QVariant& value);
    QDoubleSpinBox* makeSpin(QWidget* parent, const char* name, int decimals, double min, double max,
                             double value);
    void showRow(QWidget* label, QWidget* control, bool show);

    EditObjectView* m_pEditObject = nullptr;
    CObjBase::TYPE m_ownerType;
    QButtonGroup* m_pTypeGroup = nullptr;
    bool bUpdating = false;
    QGridLayout* gridLayout3D = nullptr;
    QHBoxLayout* hLayout3DType = nullptr;

    QLabel* label3DHLine = nullptr;
    QLabel* label3DType = nullptr;
    QRadioButton* radioBtn3DClose = nullptr;
    QRadioButton* radioBtnGlass3DModel = nullptr;
    QRadioButton* radioBtnRilievoHeightImg = nullptr;
    QLabel* lbl3DotPitch = nullptr;
    QDoubleSpinBox* dspin3DDotPitch = nullptr;
    QLabel* lbl3DObjZLen = nullptr;
    QDoubleSpinBox* dspin3DDeep = nullptr;
    QLabel* lbl3DObjZOffset = nullptr;
    QDoubleSpinBox* dspin3DObjZOffset = nullptr;
    QLabel* lbl3DAngleStep = nullptr;
    QDoubleSpinBox* dspin3DAngleStep = nullptr;
    QLabel* lbl3DMatZLen = nullptr;
    QDoubleSpinBox* dspin3DMatZLen = nullptr;
    QLabel* lbl3DMatIOR = nullptr;
    QDoubleSpinBox* dspin3DMatIOR = nullptr;
    QLabel* lbl3DAntiMark = nullptr;
    QCheckBox* chk3DAntiMark = nullptr;
    QPushButton* btnZAxis = nullptr;
    QLabel* lbl3DReverse = nullptr;
    QCheckBox* chk3DReverse = nullptr;
};
