#pragma once

#include <QDialog>

// Base of the lens page's small frameless dialogs: a run ends by closing the
// dialog and emitting finished(); myexec() shows it and runs a local event
// loop until then, so the rest of the program stays live.
class PopupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PopupDialog(QWidget* parent = nullptr);

    void myexec();

public slots:
    // Escape and the window's close end a run like Cancel, so a waiting
    // myexec() always returns.
    void reject() override;

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    // Ends the run: hides the dialog and emits finished().
    void finish();
};
