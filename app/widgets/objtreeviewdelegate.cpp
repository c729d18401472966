/*
 * Draws the rows and turns mouse events on their buttons into signals. The row's map decides the
 * kind: iLayer 0 is an object row that can have an edit button, another value a layer row with the
 * expand button. editorEvent() stores the mouse position and state, and paint() uses them to draw
 * a button hovered or pressed. Both take the rectangles from the same two methods, which keeps
 * drawing and hit test in step.
 */
#include "objtreeviewdelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include "app/services/coreresources.h"

namespace {

QPushButton* makeButton(const char* type, bool checkable)
{
    // Never shown: it only selects the style-sheet rule (by "type") when the
    // application style draws a button for a row.
    auto* button = new QPushButton();
    button->setProperty("type", QString::fromLatin1(type));
    button->setCheckable(checkable);
    return button;
}

} // namespace

ObjTreeViewDelegate::ObjTreeViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    initCoreResources();
    m_pBtnEdit = makeButton("ViewItemEdit", true);
    m_pBtnMark = makeButton("ViewItemMark", true);
    m_pBtnShow = makeButton("ViewItemShow", true);
    m_pBtnExpand = makeButton("ViewItemExpand", false);
    m_pBtnItemEdit = makeButton("ItemEdit", false);
    // The order follows LayerSlot, and the list's size is also the slot count in
    // layerButtonRect().
    m_listTips << tr("编辑") << tr("标刻") << tr("显示") << tr("展开");
}

ObjTreeViewDelegate::~ObjTreeViewDelegate()
{
    // Otherwise the hand cursor would stay on the whole application after the delegate is gone.
    setOverrideCursor(false);
    // The buttons have no parent that would delete them.
    delete m_pBtnEdit;
    delete m_pBtnMark;
    delete m_pBtnShow;
    delete m_pBtnExpand;
    delete m_pBtnItemEdit;
}

// Centres the button in the row's height and leaves one pixel free at the right: a row with x 0 to
// 299 and height 60 gives x 254 to 298 and a top offset of 7.
QRect ObjTreeViewDelegate::objEditRect(const QRect& row) const
{
    const int h = row.bottom() - row.top() + 1;
    return QRect(row.right() - m_nBtnWidth, row.top() + (h - m_nBtnHeight) / 2, m_nBtnWidth, m_nBtnHeight);
}

QRect ObjTreeViewDelegate::layerButtonRect(const QRect& row, int slot) const
{
    const int h = row.bottom() - row.top() + 1;
    // Slots are counted from the right end: with right() at 299 and four tips, slot 3 starts at
    // 300 - 46 = 254 and slot 0 at 300 - 184 = 116.
    const int n = m_listTips.size();
    return QRect(row.right() + 1 - (n - slot) * (m_nBtnWidth + m_nSpacing), row.top() + (h - m_nBtnHeight) / 2,
                 m_nBtnWidth, m_nBtnHeight);
}

void ObjTreeViewDelegate::drawButton(QPainter* painter, const QRect& rect, QPushButton* button, bool on,
                                     bool checkable) const
{
    QStyleOptionButton opt;
    opt.rect = rect;
    opt.state = QStyle::State_Enabled;
    // The stored position outlives its event; with state -1 the button is drawn plain even under
    // it.
    if (rect.contains(m_ptMouse)) {
        if (m_nMouseState == 0)
            opt.state |= QStyle::State_MouseOver;
        else if (m_nMouseState == 1)
            opt.state |= QStyle::State_Sunken;
    }
    if (checkable)
        opt.state |= on ? QStyle::State_On : QStyle::State_Off;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, painter, button);
}

void ObjTreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;

    const QVariantMap map = index.data(ItemMapRole).toMap();
    const int layer = map.value(QStringLiteral("iLayer")).toInt();
    // Layer rows keep the view's own text colour, and a negative layer is painted without a
    // button.
    if (layer != 0) {
        QStyledItemDelegate::paint(painter, opt, index);
        if (layer > 0 && m_listTips.size() >= 4)
            drawButton(painter, layerButtonRect(opt.rect, SlotExpand), m_pBtnExpand,
                       map.value(QStringLiteral("bExpand")).toBool(), true);
        return;
    }

    // Pen colour as 0xAARRGGBB; QColor(QRgb) drops the alpha.
    const QRgb rgb = QRgb(map.value(QStringLiteral("lColor")).toULongLong() & 0xFFFFFFFFu);
    opt.palette.setBrush(QPalette::All, QPalette::Text, QBrush(QColor(rgb)));
    QStyledItemDelegate::paint(painter, opt, index);
    if (map.value(QStringLiteral("bObjEdit")).toBool())
        drawButton(painter, objEditRect(opt.rect), m_pBtnItemEdit, false, false);
}

void ObjTreeViewDelegate::setOverrideCursor(bool on)
{
    // Only our own override is undone: another one (a busy cursor) stays.
    if (m_bCursorOverridden) {
        // Override cursors form a stack; taking ours off before setting a new one keeps repeated
        // moves from piling them up.
        QGuiApplication::restoreOverrideCursor();
        m_bCursorOverridden = false;
    }
    if (on) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        m_bCursorOverridden = true;
    }
}

bool ObjTreeViewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const QVariantMap map = index.data(ItemMapRole).toMap();
    // Each event first clears the click flag, the mouse state and the cursor, so the flag stays
    // true only until the next event on this row.
    if (model)
        model->setData(index, false, ButtonClickedRole);

    m_nMouseState = -1;
    setOverrideCursor(false);

    const QEvent::Type type = event->type();
    // A double click is not handled itself, but the release that follows it counts as another
    // click.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    m_ptMouse = mouse->localPos().toPoint();

    const int layer = map.value(QStringLiteral("iLayer")).toInt();
    if (layer != 0) {
        if (m_listTips.size() < 4 || !layerButtonRect(option.rect, SlotExpand).contains(m_ptMouse))
            return false;
        if (type == QEvent::MouseButtonPress) {
            m_nMouseState = 1;
        } else if (type == QEvent::MouseButtonRelease) {
            // Set before the signal, so its slots can already read the flag. The signal carries
            // the wanted state; the map itself is not changed here.
            if (model)
                model->setData(index, true, ButtonClickedRole);
            emit expandStateChanged(index, !map.value(QStringLiteral("bExpand")).toBool());
        } else {
            setOverrideCursor(true);
            m_nMouseState = 0;
            QToolTip::showText(mouse->globalPos(), m_listTips.at(SlotExpand));
        }
        return true;
    }

    // The edit button's area reacts even where no button is drawn.
    if (!objEditRect(option.rect).contains(m_ptMouse))
        return false;
    if (type == QEvent::MouseButtonPress) {
        m_nMouseState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
        if (model)
            model->setData(index, true, ButtonClickedRole);
        emit itemEditClicked(index);
    } else {
        m_nMouseState = 0;
    }
    return true;
}
