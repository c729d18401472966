#pragma once

#include <QComboBox>

// A combo box whose pop-up is a plain QListView, so the style sheet styles
// its items.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Widens the pop-up to the longest entry, never below the box's width.
    void adjustItemWidth();
};
