#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class EditObjectView;
class ParamManage;

// What the settings pages share: the settings store and the facade from the
// application properties, one key stored per edit (numbers and switches in
// the double form, a switch as 1 or 0), and the program's notice and question
// boxes. Pages fill their controls from the settings, the pen files or the
// link's cache each time they are shown; filling stores and sends nothing,
// and no page waits for the machine.
class SettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingPage(QWidget* parent = nullptr);

protected:
    // Null while the property is not published.
    EditObjectView* editObject() const;
    ParamManage* params() const { return m_pParamManage; }

    QVariant readParam(const QString& key) const;
    void storeParam(const QString& key, double value);

    // The information box with title "提示": a notice with OK, a question
    // with Yes and No (Yes the default); true on Yes.
    static void notice(const QString& text);
    static bool ask(const QString& text);

    // The machine counts as connected while the link reports a device.
    bool connected() const;

    ParamManage* m_pParamManage = nullptr;
};
