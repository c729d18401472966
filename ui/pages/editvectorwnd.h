#pragma once

#include "ui/pages/editplane3d.h"
#include "ui/pages/propertypage.h"

class QDoubleSpinBox;
class QKeyEvent;

namespace Ui {
class EditVectorWnd;
}

// Plain vector paths. Its own width, height and radius rows stay hidden for
// good; what it offers is the 3D engraving block for the paths. Lives as the
// tab "矢量".
class EditVectorWnd : public PropertyPage
{
    Q_OBJECT
public:
    EditVectorWnd(EditObjectView* view, QWidget* parent = nullptr);
    ~EditVectorWnd() override;

    QSize sizeHint() const override;
    void updateRadiusMax();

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

private:
    // Built before the form, its rows spliced in above the bottom spacer.
    EditPlane3D m_plane3D;
    Ui::EditVectorWnd* ui;
};
