/*
 * Plays a user's answers to dialogs and popup menus while the test is blocked in the call that
 * opened them. Steps wait in a queue; a timer looks for the active popup or modal window and hands
 * it to the first step, which leaves the queue once its action accepts. Queue the steps before the
 * call that opens their windows, as that call may not return until they have run. trigger() and
 * typeInto() act at once, outside the queue.
 */
#include "uijourney_steps.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/widgets/messagebox.h"

UserSteps::UserSteps()
{
    connect(&m_timer, &QTimer::timeout, this, &UserSteps::poll);
    // The nested event loop of a modal dialog or menu delivers this timer too, so polling goes on
    // while the test is blocked.
    m_timer.start(10);
}

bool UserSteps::trigger(QWidget* root, const char* actionName)
{
    auto* act = root->findChild<QAction*>(QLatin1String(actionName));
    // trigger() on a disabled action does nothing, so that case is reported as false.
    if (!act || !act->isEnabled())
        return false;
    act->trigger();
    return true;
}

void UserSteps::typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    // With everything selected, the typed text replaces the old value; Return then commits it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

UserSteps& UserSteps::pickMenuEntry(const char* actionName)
{
    // A copy, since the step runs later, when actionName may no longer be valid.
    const QString name = QLatin1String(actionName);
    Step step;
    step.popup = true;
    step.act = [name](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu)
            return false;
        for (QAction* act : menu->actions()) {
            if (act->objectName() == name) {
                // A click at the entry's centre goes through the menu's own mouse handling, which
                // also closes it.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(act).center());
                return true;
            }
        }
        return false;
    };
    m_steps.append(step);
    return *this;
}

UserSteps& UserSteps::typeAndConfirm(const QString& text)
{
    return onModal([text](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog)
            return false;
        if (auto* plain = dialog->findChild<QPlainTextEdit*>()) {
            plain->selectAll();
            // Return starts a new line in the multi-line editor.
            const QStringList lines = text.split(QLatin1Char('\n'));
            // "a\nb" is typed as a, Return, b; no Return follows the last line.
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(plain, Qt::Key_Return);
                QTest::keyClicks(plain, lines.at(i));
            }
        } else if (auto* line = dialog->findChild<QLineEdit*>()) {
            line->selectAll();
            QTest::keyClicks(line, text);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (QAbstractButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr)
            ok->click();
        else
            dialog->accept();
        return true;
    });
}

UserSteps& UserSteps::answerBox(QMessageBox::StandardButton button)
{
    return onModal([this, button](QWidget* modal) {
        auto* box = qobject_cast<MessageBox*>(modal);
        if (!box)
            return false;
        // Read before the click, which closes the box. A box without the label adds an empty text,
        // so entries still match boxes by position.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("lblText"));
        boxTexts.append(label ? label->text() : QString());
        auto* buttons = box->findChild<QDialogButtonBox*>();
        if (QAbstractButton* b = buttons ? buttons->button(QDialogButtonBox::StandardButton(int(button))) : nullptr) {
            b->click();
        } else {
            // The mark shows the wrong button to a test that checks the texts, and reject() keeps
            // the box from blocking it.
            boxTexts.last() += QStringLiteral(" [no such button]");
            box->reject();
        }
        return true;
    });
}

// An action returns false to decline a window; its step then stays first in the queue and is tried
// again at a later poll.
UserSteps& UserSteps::onModal(const std::function<bool(QWidget*)>& action)
{
    Step step;
    step.act = action;
    m_steps.append(step);
    return *this;
}

void UserSteps::poll()
{
    if (m_steps.isEmpty() || m_bPending)
        return;
    // A popup menu is not a modal widget, so the first step's kind decides where to look; later
    // steps never overtake it.
    QWidget* target = m_steps.first().popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    if (!target || !target->isVisible())
        return;
    // The step acts from a timer of its own: an action that opens the next
    // window blocks in it, and a running timer is not called again until it
    // returns, so this poll must stay free for the next step.
    m_bPending = true;
    QPointer<QWidget> guard(target);
    QTimer::singleShot(0, this, [this, guard] {
        m_bPending = false;
        // The window may have gone since the poll; the step then stays queued for the next one.
        if (!guard || m_steps.isEmpty())
            return;
        // Taken out before it acts: if step A opens the window that step B answers, A's call
        // blocks, and poll() must already find B in front. A declined step goes back to the front.
        const Step step = m_steps.takeFirst();
        if (!step.act(guard))
            m_steps.prepend(step);
    });
}
