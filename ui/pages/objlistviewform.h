#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QVector>

class CObjBase;
class EditObjectView;
class ObjTreeViewDelegate;
class QStandardItemModel;

namespace Ui {
class ObjListViewForm;
}

// The object list: one row per object or group in stacking order, topmost
// first, with its kind icon, its name in its pen's colour and a check mark
// while it is selected. Rows are a snapshot of the last rebuild; they hold
// object addresses, checked against the document before any use.
class ObjListViewForm : public QDialog
{
    Q_OBJECT
public:
    explicit ObjListViewForm(EditObjectView* edit, QWidget* parent = nullptr);
    ~ObjListViewForm() override;

    QSize sizeHint() const override;

public slots:
    void updateProperty();
    // Esc never closes the panel.
    void reject() override {}

signals:
    // Asks for this object (an address) to become the only selected one.
    void editObj(qulonglong lObj);

private slots:
    // Connected by name by the form.
    void on_treeView_clicked(const QModelIndex& index);
    void on_btnObjUp_clicked();
    void on_btnObjDown_clicked();
    void on_btnAllSel_clicked();
    void itemEditClicked(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    // Every key stops here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What one row shows, its check mark aside.
    struct RowLook {
        qulonglong obj = 0;   // address of the object (a group's first member)
        bool group = false;
        int type = -1;
        qlonglong colour = 0;
        QString text;   // a text's or bar code's own text
        bool operator==(const RowLook& o) const
        {
            return obj == o.obj && group == o.group && type == o.type && colour == o.colour && text == o.text;
        }
    };

    // The row's object when it is still part of the document; null otherwise.
    CObjBase* rowObject(const QModelIndex& index) const;
    void updateMoveButtons(int checkedRow);

    Ui::ObjListViewForm* ui = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    ObjTreeViewDelegate* m_pDelegate = nullptr;
    // The rows of the last rebuild, in order.
    QVector<RowLook> m_rows;
};
