#pragma once

#include <QModelIndex>
#include <QStringList>

#include "ui/pages/editplane3d.h"
#include "ui/pages/propertypage.h"

class QButtonGroup;

namespace Ui {
class EditTextWnd;
}

// Property page of text objects: text, font, size, spacing, alignment, solid
// or hollow drawing, italic and bold, the arc layout and the 3D rows. Edits go
// to every selected text object through the facade's text setter, except
// solid/hollow, which the fill setter applies to every selected object but
// images.
class EditTextWnd : public PropertyPage
{
    Q_OBJECT
public:
    explicit EditTextWnd(EditObjectView* edit, QWidget* parent = nullptr);
    ~EditTextWnd() override;

    QSize sizeHint() const override;
    void setObjNameVisible(bool visible);

    void updateTextArcUI();
    void updateArcArrangeTypeUI();
    void updateArcCenterUI();

public slots:
    void barChanged();

private slots:
    void on_editMLineText_textChanged();
    void on_dspinFontHigh_editingFinished();
    void on_dspinFontSpace_editingFinished();
    void on_dspinLineSpace_editingFinished();
    void btnAlignClicked(int id);
    void btnStyleFillClicked(int id);
    void btnStyeleItalicClicked(bool checked);
    void btnStyeleBoldClicked(bool checked);
    void on_chkArcEnable_clicked();
    void on_chkArcCenter_clicked();
    void on_cmbArcRotateDirection_activated(int index);
    void on_cmbArcCharDirection_activated(int index);
    void on_dspinArcRadius_editingFinished();
    void on_dspinArcStartAngle_editingFinished();
    void on_cmbArcArrangeType_activated(int index);
    void sliderArcChanged(int value);
    void on_dspinArc_editingFinished();
    void on_dspinArcSpacingStep_editingFinished();
    void on_listwgtDLineFont_clicked(const QModelIndex& index);
    void on_btnSelFont_clicked();
    void on_btnEditText_clicked();

protected:
    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Connected to the combo's textActivated by hand: under its by-name form
    // it would be joined to activated(QString), which Qt deprecates.
    void on_cmbFontName_activated(const QString& name);
    void setAlignIcons();

    EditPlane3D m_plane3D;
    Ui::EditTextWnd* ui = nullptr;
    QButtonGroup* m_pAlignGroup = nullptr;
    QButtonGroup* m_pStyleFillGroup = nullptr;
    QStringList m_listFontNames;
};
