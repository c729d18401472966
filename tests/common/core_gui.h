#pragma once

#include <QString>

#include <functional>

class QWidget;

// Installs the application style sheet the way start-up does, so widgets
// are tested (and grabbed) as the user sees them.
void coreInstallStyleSheet();

// Saves a picture of the widget to $BEAMDESK_GRAB_DIR/<name>.png when that
// variable is set (to look at a window as a user does); otherwise nothing.
void coreGrab(QWidget* widget, const QString& name);

// Runs action on the next modal window as soon as it is shown (polls the
// event loop), so a test can answer a box that blocks in exec().
void coreOnModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);
