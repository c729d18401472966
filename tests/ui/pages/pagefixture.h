#pragma once

#include <QDoubleSpinBox>
#include <QtTest>
#include <QUndoStack>

#include "app/appcontext.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "ui/main/qwmainwindow.h"

// The whole program shown, its start done at once (the deferred one then
// never comes to replace the test's document), on a 100 mm field: the
// property pages as the user meets them.
struct PageFixture : MainWindowFixture {
    PageFixture()
    {
        top->show();
        top->initShow();
        facade()->setLensSize(100);
    }
    QUndoStack* undo() const { return context->undoStack(); }
    // Counted from 1, in selection order.
    CObjBase* selected(int i = 1) const { return doc()->getSelectBuffer()->GetObjectPtr(i); }
};

// What a user does in a number field: replace the text, press Return.
inline void typeInto(QDoubleSpinBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}
