/*
 * Fits the tabs to the widget by rewriting the style sheet whenever a resize changes their share.
 */
#include "tabwidget.h"

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
}

void TabWidget::addMyTab(QWidget* page, const QString& label)
{
    addTab(page, label);
}

QSize TabWidget::sizeHint() const
{
    return QSize(200, 450);
}

void TabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    const int w = width();
    const int n = count();
    if (w <= 0 || n <= 0)
        return;
    // Rounds down: 200 pixels over 3 tabs give 66 each, leaving 2 unused.
    const int tabWidth = w / n;
    if (tabWidth == m_nTabWidth)
        return;
    m_nTabWidth = tabWidth;
    setStyleSheet(QStringLiteral("QTabBar::tab{width:%1px;}").arg(tabWidth));
}

void TabWidget::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
}
