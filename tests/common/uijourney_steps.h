#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAbstractSpinBox;
class QWidget;

// What a user does in the pop-ups a command opens, one step after the other:
// pick an entry of a pop-up menu, type into the question dialog, answer a
// message box. Steps wait for their window (polled every 10 ms), so they are
// queued before the command that opens the first one runs and blocks.
class UserSteps : public QObject
{
public:
    UserSteps();

    // Clicks the entry with this action object name in the next pop-up menu.
    UserSteps& pickMenuEntry(const char* actionName);
    // Types text into the next question dialog's editor (replacing what it
    // holds; a "\n" is typed as Return) and presses its OK button.
    UserSteps& typeAndConfirm(const QString& text);
    // Clicks this button of the next message box; its text is kept in boxTexts.
    UserSteps& answerBox(QMessageBox::StandardButton button);
    // Any other modal window: the action runs once it is the active one.
    UserSteps& onModal(const std::function<bool(QWidget*)>& action);

    // Triggers the enabled action of that object name below root, as a click
    // on its tool button does; false when there is none or it is disabled.
    static bool trigger(QWidget* root, const char* actionName);
    // Types into a spin box as a user does: all of it selected, the text,
    // Return.
    static void typeInto(QAbstractSpinBox* box, const QString& text);

    bool allDone() const { return m_steps.isEmpty(); }
    QStringList boxTexts;

private:
    struct Step {
        bool popup = false;                  // a pop-up menu rather than a modal window
        std::function<bool(QWidget*)> act;   // true once done
    };
    void poll();

    QList<Step> m_steps;
    bool m_bPending = false; // a step is about to act
    QTimer m_timer;
};
