#include "combobox.h"

#include <QAbstractItemView>
#include <QListView>

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setView(new QListView(this));
}

void ComboBox::adjustItemWidth()
{
    int longest = 0;
    for (int i = 0; i < count(); ++i)
        longest = qMax(longest, itemText(i).size());
    // A rough width: characters times the font's point size.
    const int textWidth = longest * font().pointSize();
    view()->setFixedWidth(qMax(width(), textWidth));
}
