#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

class QPushButton;

// Paints the object list's rows (each name in its pen colour) and the small
// buttons at a row's right end, and turns clicks on them into signals.
// Rows carry their item map under ObjTreeViewDelegate::ItemMapRole; the
// delegate flags a click on one of its buttons under ButtonClickedRole.
class ObjTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role {
        ItemMapRole = Qt::UserRole + 1,        // 257: QVariantMap of the row
        ButtonClickedRole = Qt::UserRole + 2,  // 258: true after a release over a button
    };

    explicit ObjTreeViewDelegate(QObject* parent = nullptr);
    ~ObjTreeViewDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Button rectangles of a row, in view coordinates.
    QRect objEditRect(const QRect& row) const;
    QRect layerButtonRect(const QRect& row, int slot) const;

signals:
    void itemEditClicked(const QModelIndex& index);
    void editStateChanged(const QModelIndex& index, bool on);
    void markStateChanged(const QModelIndex& index, bool on);
    void showStateChanged(const QModelIndex& index, bool on);
    void expandStateChanged(const QModelIndex& index, bool expand);

private:
    enum LayerSlot { SlotEdit = 0, SlotMark = 1, SlotShow = 2, SlotExpand = 3 };

    void drawButton(QPainter* painter, const QRect& rect, QPushButton* button, bool on, bool checkable) const;
    void setOverrideCursor(bool on);

    QPoint m_ptMouse;
    QPushButton* m_pBtnEdit = nullptr;
    QPushButton* m_pBtnMark = nullptr;
    QPushButton* m_pBtnShow = nullptr;
    QPushButton* m_pBtnExpand = nullptr;
    QPushButton* m_pBtnItemEdit = nullptr;
    QStringList m_listTips;
    int m_nSpacing = 1;
    int m_nBtnWidth = 45;
    int m_nBtnHeight = 45;
    int m_nMouseState = -1;  // -1 none, 0 hovering, 1 pressed
    bool m_bCursorOverridden = false;
};
