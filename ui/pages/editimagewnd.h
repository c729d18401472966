#pragma once

#include "ui/pages/editplane3d.h"
#include "ui/pages/propertypage.h"

class QButtonGroup;
class QDoubleSpinBox;
class QShowEvent;

namespace Ui {
class EditImageWnd;
}

// The property page of bitmap images: effect mode, brightness, contrast,
// marking resolution (dots per inch) and the negative switch, with the 3D
// engraving rows at its foot. Every slider is coupled both ways with its
// number field; the field's commit slot is the one place where its key is
// built.
class EditImageWnd : public PropertyPage
{
    Q_OBJECT
public:
    explicit EditImageWnd(EditObjectView* edit, QWidget* parent = nullptr);
    ~EditImageWnd() override;

    // Nothing in the program calls it; kept for a locked document.
    void setEditEnable(bool enable);

public slots:
    void btnModeClicked(int id);

private slots:
    // Connected by name by the form.
    void on_dspinBrightness_editingFinished();
    void on_dspinContrast_editingFinished();
    void on_dspinDPI_editingFinished();
    void on_chkNegative_clicked();

protected:
    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;
    void showEvent(QShowEvent* event) override;

private:
    void coupleSliders();
    // Sends key = keyValue only when the field was changed since its last
    // send: leaving a field without a change writes nothing back, not even
    // a value the objects no longer hold.
    void sendField(QDoubleSpinBox* field, const char* key, double keyValue);

    // Built before the form, spliced into it after.
    EditPlane3D m_plane3D;
    Ui::EditImageWnd* ui = nullptr;
    QButtonGroup* m_pModeGroup = nullptr;
};
