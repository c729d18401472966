#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

// Base of the program's own top-level windows and pop-up dialogs: a plain
// top-level window that never grows beyond the usable desktop, keeps Escape
// from closing it unless asked to, draws an optional border through its style
// sheet and records which widgets make up its own title bar.
class CFramelessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFramelessDialog(QWidget* parent = nullptr);

    void setTitleBar(QWidget* titleBar);
    QWidget* titleBar() const { return m_pTitleBar; }
    void addSubTitleWidget(QWidget* widget);
    QList<QWidget*> subTitleWidgets() const { return m_listSubTitleWidgets; }

    void setResizeable(bool resizeable) { m_bResizeable = resizeable; }
    bool isResizeable() const { return m_bResizeable; }
    void setMoveable(bool moveable) { m_bMoveable = moveable; }
    bool isMoveable() const { return m_bMoveable; }
    void setEscForExit(bool escForExit) { m_bEscForExit = escForExit; }
    bool isEscForExit() const { return m_bEscForExit; }

    void setBorder(int width, const QColor& colour);

    // Window-modal; QDialog's setModal(bool) stays available beside it.
    void setModal();
    using QDialog::setModal;

    void limitMaximumSize();

public slots:
    void onTitleBarDestroyed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void applyBorder(bool show, int width, const QColor& colour);

    QWidget* m_pTitleBar = nullptr;
    QList<QWidget*> m_listSubTitleWidgets;
    bool m_bResizeable = true;
    bool m_bEscForExit = false;
    bool m_bMoveable = true;
    int m_nBorderWidth = 0;
    QColor m_colorBorder;
    QString m_strBaseStyleSheet;
    bool m_bBaseStyleSaved = false;
};
