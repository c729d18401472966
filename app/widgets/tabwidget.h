#pragma once

#include <QTabWidget>

// A tab widget whose tabs share its width equally.
class TabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    void addMyTab(QWidget* page, const QString& label);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_nTabWidth = 0;
};
