#pragma once

#include <QMap>
#include <QModelIndex>

#include "ui/pages/editplane3d.h"
#include "ui/pages/propertypage.h"

class QAbstractButton;
class QButtonGroup;

namespace Ui {
class EditBarWnd;
}

// Property page of bar codes: the symbology within the shown code's family
// (linear or 2D), the encoded text, the error-correction level of a 2D code,
// reverse rendering with its frame margins and the 3D rows. Edits go to every
// selected bar code through the facade's bar-code setter. What the encoder
// refuses is not taken; the page then tells why under the text and shows what
// the code really holds.
class EditBarWnd : public PropertyPage
{
    Q_OBJECT
public:
    explicit EditBarWnd(EditObjectView* edit, QWidget* parent = nullptr);
    ~EditBarWnd() override;

    QSize sizeHint() const override;
    void setObjNameVisible(bool visible);
    void setEditEnable(bool enable);
    void setBarTypeCurLine(int line);
    void setBarFontListCurLine(QString name);

    // The symbology number of a display name, walking the map in ascending
    // order; 0 for a name it does not hold.
    static int barcodeNumber(const QMap<int, QString>& types, const QString& name);

public slots:
    void barChanged();

private slots:
    void on_listwgtOneBarcodeType_clicked(const QModelIndex& index);
    void on_listWgtBarcodeType_clicked(const QModelIndex& index);
    void on_editMLineText_textChanged();
    void on_btnEditText_clicked();
    void on_btnSelBarType_clicked();
    void on_btnSelBarFont_clicked();
    void btnOption1Clicked(int id);
    void on_chkBarReverse_clicked();
    void on_dspinBarBorderWidthTop_editingFinished();
    void on_dspinBarBorderWidthBottom_editingFinished();
    void on_dspinBarBorderWidthLeft_editingFinished();
    void on_dspinBarBorderWidthRight_editingFinished();

protected:
    QVariantMap readProperty() override;
    void writeProperty(const QVariantMap& map) override;
    void fillEditors(const QVariantMap& map) override;
    bool editsSelection() override;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Connected to the combo's textActivated by hand: under its by-name form
    // it would be joined to activated(QString), which Qt deprecates.
    void on_cmbBarType_activated(const QString& name);
    void initBarcodeValue();
    // Sends a change the encoder judges (text, symbology, level) and shows
    // its verdict.
    void sendEncoded(const QVariantMap& map);
    // refusal: the note says why the code has no outline (it stays while the
    // code is refused); otherwise it is a passing remark about the last edit.
    void showEncoderNote(const QString& note, bool refusal = false);
    void sendBorder(const char* key, QDoubleSpinBox* box);
    static void toggleSelect(QAbstractButton* button, QWidget* shown);

    EditPlane3D m_plane3D;
    Ui::EditBarWnd* ui = nullptr;
    QButtonGroup* m_pOption1Group = nullptr;
    bool m_bOneBarcode = false;
    // The code (its "ObjectSelfPtr") the shown encoder note is about.
    QVariant m_noteFor;
    bool m_bNoteIsRefusal = false;
};
