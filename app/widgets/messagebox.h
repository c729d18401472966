#pragma once

#include <QDialog>
#include <QMessageBox>

class QAbstractButton;
class QPushButton;

namespace Ui {
class MessageBox;
}

// The program's own message box: frameless, always on top, application-modal,
// a coloured title bar with icon and title, the message, and a centred row of
// standard buttons with the program's captions. The box is at least the
// form's size and grows with its text up to the screen; a text longer than
// that scrolls.
class MessageBox : public QDialog
{
    Q_OBJECT
public:
    MessageBox(QWidget* parent, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    ~MessageBox() override;

    void setTitle(const QString& title);
    void setText(const QString& text);
    void setIcon(const QString& path);

    void setDefaultButton(QMessageBox::StandardButton button);
    void setDefaultButton(QPushButton* button);

    QMessageBox::StandardButton standardButton(QAbstractButton* button) const;
    int execReturnCode(QAbstractButton* button) const;
    QAbstractButton* clickedButton() const { return m_pClickedButton; }

    void translateUI();

    // Sized to the text just before it shows, on the screen it shows on.
    void setVisible(bool visible) override;

private slots:
    void onButtonClicked(QAbstractButton* button);

private:
    void fitToText();

    Ui::MessageBox* ui;
    QAbstractButton* m_pClickedButton = nullptr;
    QAbstractButton* m_pDefaultButton = nullptr;
};

// Each opens the box with its own icon, waits for the answer and returns the
// clicked button, or QMessageBox::NoButton (0) when the box was closed
// without a click (Escape).
QMessageBox::StandardButton showInformation(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
QMessageBox::StandardButton showError(QWidget* parent, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                      QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
QMessageBox::StandardButton showSuccess(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
QMessageBox::StandardButton showQuestion(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
QMessageBox::StandardButton showWarning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
QMessageBox::StandardButton showCritical(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
