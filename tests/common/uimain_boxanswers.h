#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the program's message boxes while it lives, as a user would: each
// box gets the first of its buttons that is among `answers` (a box with
// none of them is closed without a click), and its text is kept.
class BoxAnswers : public QObject
{
public:
    explicit BoxAnswers(QMessageBox::StandardButtons answers = QMessageBox::Ok | QMessageBox::Yes);
    QStringList texts;

private:
    void poll();
    QMessageBox::StandardButtons m_answers;
    QTimer m_timer;
};
