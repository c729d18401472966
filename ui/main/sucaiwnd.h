#pragma once

#include <QMap>
#include <QWidget>

class onesucaiWnd;

namespace Ui {
class sucaiWnd;
}

// The material library: a pop-up panel beside the left tool bar with the six
// groups of ready-made drawings and pictures; a click on one inserts it into
// the document through the editing facade (application property
// "m_pEditObject"). The groups are built one second after construction; the
// panel hides itself shortly after it lost the keyboard focus.
class sucaiWnd : public QWidget
{
    Q_OBJECT
public:
    explicit sucaiWnd(QWidget* parent = nullptr);
    ~sucaiWnd() override;

signals:
    void tryHideSignal();

public slots:
    void Init();
    void bntInSlot();
    void bntOutSlot();
    // 0: a group view took the focus, 1: it lost it.
    void oneSucaiWndFocusSlot(int focus);
    void tryHideSlot();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void connectView(onesucaiWnd* view);

    Ui::sucaiWnd* ui;
    QMap<onesucaiWnd*, onesucaiWnd*> m_mapBigWnd;  // small view -> its large view
    bool m_bHasFocus = false;
};
