#include "objlistviewform.h"

#include <QHash>
#include "ui_objlistviewform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "app/widgets/objtreeviewdelegate.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjbase.h"
#include "objects/cobjtextbase.h"
#include "objects/groupmanage.h"
#include "objects/onegroup.h"

namespace {

constexpr char kItemObj[] = "lObj";
constexpr char kItemColor[] = "lColor";
constexpr char kItemObjEdit[] = "bObjEdit";

// getObjList kinds: 1 every object but group items, 2 group items and the
// objects outside them.
constexpr int kListAll = 1;
constexpr int kListTopLevel = 2;

qulonglong addressOf(const CObjBase* obj)
{
    return qulonglong(quintptr(obj));
}

} // namespace

ObjListViewForm::ObjListViewForm(EditObjectView* edit, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ObjListViewForm)
    , m_pEditObject(edit)
{
    ui->setupUi(this);

    m_pDelegate = new ObjTreeViewDelegate(this);
    connect(m_pDelegate, &ObjTreeViewDelegate::itemEditClicked, this, &ObjListViewForm::itemEditClicked);

    m_pModel = new QStandardItemModel(ui->treeView);
    ui->treeView->setModel(m_pModel);
    ui->treeView->setIndentation(0);
    ui->treeView->setHeaderHidden(true);
    ui->treeView->setItemDelegate(m_pDelegate);
    ui->treeView->setIconSize(QSize(40, 40));

    ui->btnObjUp->setEnabled(false);
    ui->btnObjDown->setEnabled(false);
}

ObjListViewForm::~ObjListViewForm()
{
    delete ui;
}

QSize ObjListViewForm::sizeHint() const
{
    // The dock decides the panel's size, not its rows.
    return QSize(200, 50);
}

namespace {

// One icon per kind: an icon made from its file reads the file, which a
// list of thousands of rows would do once per row.
QIcon kindIcon(const QString& file)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.find(file);
    if (it == icons.end())
        it = icons.insert(file, QIcon(file));
    return *it;
}

} // namespace

void ObjListViewForm::updateProperty()
{
    const QList<CObjBase*> objs = m_pEditObject->getObjList(kListTopLevel);
    const QVariantList units = GroupManage::getInstance()->objsToGroup(objs);
    QVector<RowLook> looks;
    QVector<bool> checked;
    looks.reserve(units.size());
    checked.reserve(units.size());
    int checkedRow = 0;
    for (const QVariant& unit : units) {
        const bool isGroup = unit.userType() == qMetaTypeId<OneGroup>();
        CObjBase* obj = nullptr;
        if (isGroup) {
            const OneGroup group = unit.value<OneGroup>();
            if (!group.m_listObj.isEmpty())
                obj = reinterpret_cast<CObjBase*>(quintptr(group.m_listObj.first()));
        } else {
            obj = reinterpret_cast<CObjBase*>(quintptr(unit.toULongLong()));
        }
        if (!obj)
            continue;
        RowLook look;
        look.obj = addressOf(obj);
        look.group = isGroup;
        look.type = obj->getType();
        look.colour = qlonglong(CObjBase::getColorFormPen(obj->m_nPenNumber));
        if (!isGroup && look.type == CObjBase::TYPE_TEXT) {
            if (auto* text = dynamic_cast<CObjTextBase*>(obj))
                look.text = text->getText();
        } else if (!isGroup && look.type == CObjBase::TYPE_BARCODE) {
            if (auto* code = dynamic_cast<CObjBarCode*>(obj))
                look.text = code->getText();
        }
        if (obj->isSelected())
            checkedRow = looks.size();
        looks.append(look);
        checked.append(obj->isSelected());
    }

    if (looks == m_rows && m_pModel->rowCount() == looks.size()) {
        // The same rows as last time (a change of selection): only the
        // check marks change. The model stays quiet and the view is drawn
        // again once; told of the change, the tree would measure every row
        // anew, which for thousands of rows costs more than a rebuild.
        bool any = false;
        {
            const QSignalBlocker quiet(m_pModel);
            for (int row = 0; row < looks.size(); ++row) {
                QStandardItem* item = m_pModel->item(row);
                const Qt::CheckState state = checked.at(row) ? Qt::Checked : Qt::Unchecked;
                if (item->data(Qt::CheckStateRole).toInt() != state) {
                    item->setData(state, Qt::CheckStateRole);
                    any = true;
                }
            }
        }
        if (any)
            ui->treeView->viewport()->update();
        // As after a rebuild, the list shows its top.
        ui->treeView->scrollToTop();
        updateMoveButtons(checkedRow);
        return;
    }

    m_pModel->clear();
    // The rows go in at once: one insertion for the view to follow.
    QList<QStandardItem*> rows;
    for (int row = 0; row < looks.size(); ++row) {
        const RowLook& look = looks.at(row);
        QVariantMap map;
        map.insert(QLatin1String(kItemObj), look.obj);
        map.insert(QLatin1String(kItemColor), look.colour);
        map.insert(QLatin1String(kItemObjEdit), false);

        auto* item = new QStandardItem();
        const int type = look.type;
        if (look.group || type == CObjBase::TYPE_GROUP) {
            item->setIcon(kindIcon(QStringLiteral(":/images/images/group.png")));
            item->setText(tr("组合"));
        } else if (type == CObjBase::TYPE_VECTOR || type == CObjBase::TYPE_RECT) {
            item->setIcon(kindIcon(QStringLiteral(":/images/edit/add_shape_c.png")));
            item->setText(tr("矢量形状"));
        } else if (type == CObjBase::TYPE_TEXT) {
            item->setIcon(kindIcon(QStringLiteral(":/images/edit/add_text_c.png")));
            item->setText(look.text);
        } else if (type == CObjBase::TYPE_BARCODE) {
            item->setIcon(kindIcon(QStringLiteral(":/images/edit/add_barcode_1D_c.png")));
            item->setText(look.text);
        } else if (type == CObjBase::TYPE_IMAGE) {
            item->setIcon(kindIcon(QStringLiteral(":/images/edit/add_image_c.png")));
            item->setText(tr("图片"));
        } else if (type == CObjBase::TYPE_3D) {
            item->setIcon(kindIcon(QStringLiteral(":/images/images/3d.png")));
            item->setText(tr("3D"));
        }
        item->setCheckable(false);
        item->setData(checked.at(row) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        // The tree neither selects nor highlights rows; the check mark alone
        // shows the selection.
        item->setEnabled(false);
        item->setData(map, ObjTreeViewDelegate::ItemMapRole);
        rows.append(item);
    }
    if (!rows.isEmpty())
        m_pModel->invisibleRootItem()->appendRows(rows);
    m_rows = looks;
    updateMoveButtons(checkedRow);
}

void ObjListViewForm::updateMoveButtons(int checkedRow)
{
    if (m_pEditObject->getSelCount() != 1) {
        ui->btnObjUp->setEnabled(false);
        ui->btnObjDown->setEnabled(false);
        return;
    }
    ui->btnObjUp->setEnabled(checkedRow != 0);
    ui->btnObjDown->setEnabled(checkedRow == 0 || checkedRow != m_pEditObject->getObjCount(kListAll) - 1);
}

CObjBase* ObjListViewForm::rowObject(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const qulonglong address =
        index.data(ObjTreeViewDelegate::ItemMapRole).toMap().value(QLatin1String(kItemObj)).toULongLong();
    // The address is only compared until it is known to be a live object.
    for (CObjBase* obj : m_pEditObject->getObjList(0)) {
        if (addressOf(obj) == address)
            return obj;
    }
    return nullptr;
}

void ObjListViewForm::on_treeView_clicked(const QModelIndex& index)
{
    CObjBase* obj = rowObject(index);
    if (!obj)
        return;
    bool selected = obj->isSelected();
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    const bool single =
        !ui->btnObjListMultiSel->isChecked() && mods != Qt::ShiftModifier && mods != Qt::ControlModifier;
    if (single) {
        const int count = m_pEditObject->getObjCount(kListAll);
        // With everything selected a single click keeps just this row.
        if (count > 1 && m_pEditObject->getSelCount() == count)
            selected = false;
        m_pEditObject->clearSelects();
    }
    GroupManage* groups = GroupManage::getInstance();
    if (selected) {
        groups->setCanSelectGroup(false);
        obj->setSelected(false);
        groups->setCanSelectGroup(true);
        emit groups->trySelectGroupSignal(obj, false);
    } else {
        // The document's selection handling adds the rest of its group.
        obj->setSelected(true);
    }
}

void ObjListViewForm::itemEditClicked(const QModelIndex& index)
{
    // The receiver turns the address back into an object: only a live one.
    if (CObjBase* obj = rowObject(index))
        emit editObj(addressOf(obj));
}

void ObjListViewForm::on_btnObjUp_clicked()
{
    m_pEditObject->objMoveUp();
    updateProperty();
}

void ObjListViewForm::on_btnObjDown_clicked()
{
    m_pEditObject->objMoveDown();
    updateProperty();
}

void ObjListViewForm::on_btnAllSel_clicked()
{
    m_pEditObject->selectAll();
}

void ObjListViewForm::showEvent(QShowEvent* event)
{
    updateProperty();
    QDialog::showEvent(event);
}

void ObjListViewForm::keyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}
