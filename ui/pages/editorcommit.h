#pragma once

#include <QDoubleSpinBox>
#include <QWidget>

#include "ui/pages/propertypage.h"

// The number fields of a page write only real edits: each is watched for
// value changes outside a fill, and its slot sends only when it was edited.
namespace EditorCommit {

// Watches every number field the page holds now (call before any block of
// another owner is built into it).
inline void watchAll(QWidget* page, const bool* updating)
{
    for (QDoubleSpinBox* box : page->findChildren<QDoubleSpinBox*>())
        PropertyPage::watchEdits(box, updating);
}

// The field's value under the key, when it was edited since it was filled or
// last sent.
inline void sendIfEdited(PropertyPage* page, QDoubleSpinBox* box, const char* key)
{
    if (PropertyPage::takeEdited(box))
        page->sendProperty(QLatin1String(key), box->value());
}

} // namespace EditorCommit
