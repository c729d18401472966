/*
 * A timer polls every 10 ms for an active, visible MessageBox and answers it, which lets a test
 * call code that blocks in the box's own event loop.
 */
#include "uimain_boxanswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>

#include "app/widgets/messagebox.h"

BoxAnswers::BoxAnswers(QMessageBox::StandardButtons answers)
    : m_answers(answers)
{
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswers::poll);
    m_timer.start(10);
}

void BoxAnswers::poll()
{
    auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    const auto* label = box->findChild<QLabel*>(QStringLiteral("lblText"));
    // One entry per handled box, empty if the label is missing.
    texts.append(label ? label->text() : QString());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    const QList<QAbstractButton*> offered = buttons ? buttons->buttons() : QList<QAbstractButton*>();
    for (QAbstractButton* button : offered) {
        // A button with no standard role yields NoButton, which matches only if m_answers is
        // empty.
        if (m_answers.testFlag(QMessageBox::StandardButton(int(buttons->standardButton(button))))) {
            button->click();
            return;
        }
    }
    box->reject();
}
