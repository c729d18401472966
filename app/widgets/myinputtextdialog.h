#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class MyInputTextDialog;
}

// Full-screen text entry with OK, Cancel and four large caret buttons for
// touch panels. text() holds what the last OK confirmed, empty after Cancel.
class MyInputTextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MyInputTextDialog(QWidget* parent = nullptr);
    ~MyInputTextDialog() override;

    void setTitle(const QString& title);
    void setText(const QString& text);
    QString text() const { return m_strText; }
    void setInputType(int type) { m_nInputType = type; }

    // Shows the dialog and returns once the entry has ended (OK or Cancel).
    void myexec();

public slots:
    // Escape and the window's own close count as Cancel.
    void reject() override;

signals:
    void finished();
    void inputFinished(int type);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_btnMoveLeft_clicked();
    void on_btnMoveRight_clicked();
    void on_btnMoveUp_clicked();
    void on_btnMoveDown_clicked();

private:
    void endInput(const QString& text, bool accepted);
    void moveCursor(int operation);

    Ui::MyInputTextDialog* ui;
    QString m_strText;
    int m_nInputType = 0;
};
