#pragma once

#include <QScrollArea>

class ScrollBar;

// A scroll area with the program's own scroll bars that ignores the
// keyboard and announces its resizes.
class ScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);

signals:
    void resizeSig();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScrollBar* m_pVBar = nullptr;
    ScrollBar* m_pHBar = nullptr;
};
