#pragma once

#include <initializer_list>

#include "ui/pages/editplane3d.h"
#include "ui/pages/propertypage.h"

class QDoubleSpinBox;
class QGridLayout;
class QKeyEvent;
class QLayoutItem;
class QScrollArea;

namespace Ui {
class EditVecRectWnd;
}

// Rounded rectangles: the radius of each corner in device mm. Width and
// height sit in hidden editors that only bound the radii. Lives as the tab
// "矩形"; refreshed when shown and, while in front, by the main window on
// every selection change, undo and redo.
class EditVecRectWnd : public PropertyPage
{
    Q_OBJECT
public:
    EditVecRectWnd(EditObjectView* view, QWidget* parent = nullptr);
    ~EditVecRectWnd() override;

    QSize sizeHint() const override;
    void updateRadiusMax();

    // A corner radius may run from minus to plus half the shorter side; the
    // bound is formed in single precision from what the size boxes hold.
    static void boundRadii(const QDoubleSpinBox* width, const QDoubleSpinBox* height,
                           std::initializer_list<QDoubleSpinBox*> radii);
    // What the rectangle and vector pages share around their rows: the
    // page's scroll bar without context menus, the size rows hidden for good,
    // and the 3D block built on the contents and spliced in where the bottom
    // spacer stands (the spacer moves one row down).
    static void buildFrame(QScrollArea* area, std::initializer_list<QWidget*> hidden, EditPlane3D& plane,
                           QGridLayout* grid, QLayoutItem* spacer);

signals:
    // Declared for the page family; never emitted.
    void textDialogClose();
    void textPropertyChanged(QString key, QVariant value);
    void editText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;

private slots:
    void on_dspinWidth_editingFinished();
    void on_dspinHeight_editingFinished();
    void on_dspinRadius_editingFinished();
    void on_dspinTLRadius_editingFinished();
    void on_dspinTRRadius_editingFinished();
    void on_dspinBRRadius_editingFinished();
    void on_dspinBLRadius_editingFinished();

private:
    // Built before the form, its rows spliced in above the bottom spacer.
    EditPlane3D m_plane3D;
    Ui::EditVecRectWnd* ui;
};
