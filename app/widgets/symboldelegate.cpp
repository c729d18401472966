/*
 * Draws a symbol cell in layers: frame and selection fill first, then the code in the upper part
 * and the character below. The model supplies only the number; both texts are derived from it
 * during painting. Font sizes depend on a flag set once at construction.
 */
#include "symboldelegate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

SymbolDelegate::SymbolDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // Without a primary screen the flag stays false and the larger fonts are used.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_bSmallScreen = screen->availableGeometry().width() < 1280;
}

void SymbolDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;

    painter->save();
    const ushort code = ushort(index.model()->data(index, CodeRole).toInt());

    const QRect cell = option.rect;
    const int x = cell.x();
    const int y = cell.y();
    // One pixel less, because a one-pixel outline drawn at x + w would otherwise fall outside the
    // cell.
    const int w = cell.width() - 1;
    const int h = cell.height() - 1;
    QPainterPath outline;
    outline.addRect(QRectF(x, y, w, h));

    const QColor accent(QStringLiteral("#2AC38A"));
    QColor textColour = Qt::black;
    if (option.state & QStyle::State_Selected) {
        painter->setPen(accent);
        painter->fillPath(outline, accent);
        textColour = Qt::white;
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setPen(accent);
    } else {
        painter->setPen(QColor(Qt::gray));
    }
    painter->drawPath(outline);

    QFont codeFont(QStringLiteral("微软雅黑"));
    codeFont.setPointSize(m_bSmallScreen ? 12 : 16);
    codeFont.setWeight(QFont::Normal);
    painter->setFont(codeFont);
    painter->setPen(textColour);
    // Padded to four digits: 42 becomes "002A".
    const QString codeText = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    // In an 83 x 100 cell, h is 99: the code gets 29 pixels and the character 69.
    painter->drawText(QRect(x, y, w, int(0.3 * h)), Qt::AlignCenter, codeText);

    QFont charFont(QStringLiteral("微软雅黑"));
    charFont.setPointSize(m_bSmallScreen ? 20 : 24);
    charFont.setWeight(QFont::Bold);
    painter->setFont(charFont);
    painter->drawText(QRect(x + 10, int(y + 0.3 * h), w - 20, int(0.7 * h)), Qt::AlignCenter,
                      QString(QChar(code)));
    painter->restore();
}

QSize SymbolDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(83, 100);
}
