#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class EditObjectView;

// Test marks (field calibration square, focus depth drawing, axis line test)
// replace the whole document. Before the first test the user is offered to
// save the document; the test then runs in a fresh untitled document, so no
// save while it is open can reach the user's file. When the page that made
// the test is left (and no job or preview is running any more) the user's
// document is opened again: the named file as saved, or the untitled
// document's content as it was.
class SettingsTestJob : public QObject
{
    Q_OBJECT
public:
    // True when a test may now replace the document; false when the user
    // cancelled the save question. Without a main window (nothing can be
    // saved then) it answers whether the document holds no work of the user.
    static bool prepare(EditObjectView* view);
    // Gives the user's document back once no job or preview is running;
    // nothing when no test was prepared or the user has since changed the
    // document to something else than the test.
    static void restore(EditObjectView* view);
    // A test prepared and not yet given back.
    static bool isActive();

private:
    explicit SettingsTestJob(QObject* parent) : QObject(parent) {}
    static SettingsTestJob* instance();
    void restoreWhenIdle();

    QPointer<EditObjectView> m_pView; // the facade the test was prepared on
    bool m_bActive = false;
    QString m_strFile;   // the user's document file
    QString m_strKeep;   // copy of an untitled document's content, or empty
};
