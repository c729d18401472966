#pragma once

#include <QCheckBox>
#include <QMap>
#include <QString>

// A check box whose text follows its check state.
class MyCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit MyCheckBox(QWidget* parent = nullptr);

    // state: 0 unchecked, 1 partially checked, 2 checked.
    void setStatusText(int state, const QString& text);

public slots:
    void stateChanged(int state);

private:
    QMap<int, QString> m_mapStatusText;
};
