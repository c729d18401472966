/*
 * Keeps a dialog within the primary screen's usable area, filters Escape and draws a border by
 * style sheet. The size limit is set at construction and again on each resize. setBorder()
 * reserves the margins, then applyBorder() rebuilds the sheet from the one saved at its first
 * call. The title bar is held as a bare pointer, cleared through its destroyed signal.
 */
#include "cframelessdialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

CFramelessDialog::CFramelessDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window);
    limitMaximumSize();
}

void CFramelessDialog::setTitleBar(QWidget* titleBar)
{
    // The old connection goes first, so setting the same bar twice does not connect it twice.
    if (m_pTitleBar)
        disconnect(m_pTitleBar, &QObject::destroyed, this, &CFramelessDialog::onTitleBarDestroyed);
    m_pTitleBar = titleBar;
    if (m_pTitleBar)
        connect(m_pTitleBar, &QObject::destroyed, this, &CFramelessDialog::onTitleBarDestroyed);
}

void CFramelessDialog::onTitleBarDestroyed()
{
    // Only addresses are compared: at destroyed() the widget part is already gone.
    if (sender() == m_pTitleBar)
        m_pTitleBar = nullptr;
}

void CFramelessDialog::addSubTitleWidget(QWidget* widget)
{
    if (!widget || m_listSubTitleWidgets.contains(widget))
        return;
    m_listSubTitleWidgets.append(widget);
}

void CFramelessDialog::setBorder(int width, const QColor& colour)
{
    m_nBorderWidth = width;
    m_colorBorder = colour;
    const int margin = width < 1 ? 0 : width;
    setContentsMargins(margin, margin, margin, margin);
    applyBorder(width > 0, width, colour);
}

void CFramelessDialog::applyBorder(bool show, int width, const QColor& colour)
{
    // The dialog's own sheet is saved once, so repeated calls replace the
    // border rule instead of piling rules up.
    if (!m_bBaseStyleSaved) {
        // The dialog's own sheet must be set before this first call; a later one is overwritten by
        // the next setBorder().
        m_strBaseStyleSheet = styleSheet();
        m_bBaseStyleSaved = true;
    }
    // Opaque red at width 2 gives "border:2px solid #ffff0000", alpha first. The rule selects by
    // object name, so the name must be set before.
    QString sheet;
    if (width < 1 || !show)
        sheet = m_strBaseStyleSheet + QStringLiteral("#%1{border:none;}").arg(objectName());
    else
        sheet = m_strBaseStyleSheet
                + QStringLiteral("#%1{border:%2px solid #%3;}")
                      .arg(objectName())
                      .arg(width)
                      .arg(QString::number(colour.rgba(), 16));
    setStyleSheet(sheet);
    style()->unpolish(this);
    style()->polish(this);
}

void CFramelessDialog::setModal()
{
    setWindowModality(Qt::WindowModal);
}

void CFramelessDialog::limitMaximumSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    setMaximumSize(available.width(), available.height());
}

void CFramelessDialog::keyPressEvent(QKeyEvent* event)
{
    // Swallowed here, before QDialog would reject the dialog.
    if (event->key() == Qt::Key_Escape && !m_bEscForExit)
        return;
    QDialog::keyPressEvent(event);
}

void CFramelessDialog::resizeEvent(QResizeEvent* event)
{
    limitMaximumSize();
    QDialog::resizeEvent(event);
}

bool CFramelessDialog::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return QDialog::nativeEvent(eventType, message, result);
}
