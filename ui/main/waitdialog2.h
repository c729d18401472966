#pragma once

#include <QDialog>

class QMovie;

// "Please wait" with an animation, shown by the main window while the first
// device read or the camera opening runs; it has no buttons.
class WaitDialog2 : public QDialog
{
    Q_OBJECT
public:
    explicit WaitDialog2(QWidget* parent = nullptr);

private:
    QMovie* m_pMovie = nullptr;
};
