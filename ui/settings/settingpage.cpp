/*
 * Gives the settings pages guarded access to the settings store, the facade and the message boxes.
 * The store pointer is taken once in the constructor, so a page built before the store is
 * published reads invalid values and stores nothing from then on, whereas editObject() looks the
 * facade up on each call.
 */
#include "settingpage.h"

#include <QCoreApplication>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"

SettingPage::SettingPage(QWidget* parent)
    : QWidget(parent)
    , m_pParamManage(AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr))
{
}

EditObjectView* SettingPage::editObject() const
{
    return AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
}

QVariant SettingPage::readParam(const QString& key) const
{
    return m_pParamManage ? m_pParamManage->readParam(key) : QVariant();
}

void SettingPage::storeParam(const QString& key, double value)
{
    if (m_pParamManage)
        m_pParamManage->setParam(key, value);
}

void SettingPage::notice(const QString& text)
{
    showInformation(nullptr, QCoreApplication::translate("SettingPage", "提示"), text, QMessageBox::Ok,
                    QMessageBox::Ok);
}

bool SettingPage::ask(const QString& text)
{
    return showInformation(nullptr, QCoreApplication::translate("SettingPage", "提示"), text,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

bool SettingPage::connected() const
{
    EditObjectView* edit = editObject();
    // Without the settings store the answer is false even when a device is reported.
    return edit && m_pParamManage && !edit->getCurConnectDev().isEmpty();
}
