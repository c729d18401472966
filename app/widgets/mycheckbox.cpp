#include "mycheckbox.h"

MyCheckBox::MyCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, &MyCheckBox::stateChanged);
}

void MyCheckBox::setStatusText(int state, const QString& text)
{
    m_mapStatusText[state] = text;
    setText(m_mapStatusText[int(checkState())]);
}

void MyCheckBox::stateChanged(int state)
{
    // A state without a text of its own shows an empty text.
    setText(m_mapStatusText[state]);
}
