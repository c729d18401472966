#pragma once

#include <QStyledItemDelegate>

// Paints one cell of a symbol picker: the character (a UTF-16 code unit from
// the model under Qt::UserRole + 1) with its hexadecimal code above it.
class SymbolDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole + 1 };

    explicit SymbolDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_bSmallScreen = false;
};
