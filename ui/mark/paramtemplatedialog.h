#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class MyInputTextDialog;
class QDoubleSpinBox;
class QListWidget;
class QListWidgetItem;
class TabWidget;

namespace Ui {
class ParamTemplateDialog;
}

// The template manager: named sets of twelve laser parameters, one file
// each, for the blue diode ("blue/") and fiber ("fiber/") lasers. The
// editors show the selected template of the current tab and every finished
// edit rewrites its file; there is no separate save. A frameless window the
// size of the screen's available area, not modal.
class ParamTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParamTemplateDialog(QWidget* parent = nullptr);
    ~ParamTemplateDialog() override;

    // Fills the editors from the template at path; the dialog's defaults for
    // a path that names no file (the empty path included).
    void showParam(QString path);
    // Writes the twelve editor values into the template at path.
    bool saveParam(QString path);

    MyInputTextDialog* nameDialog() const { return m_pInputDialog; }

signals:
    void widgetClose();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnAdd_clicked();
    void on_btnDel_clicked();
    void on_btnInput_clicked() {}
    void on_btnExport_clicked() {}
    void on_btnClose_clicked();
    void on_tabWgtName_tabBarClicked(int index);
    void on_listWidgetBlue_itemClicked(QListWidgetItem* item);
    void on_listWidgetFiber_itemClicked(QListWidgetItem* item);
    void inputFinished();
    void fileSelFinished() {}

private:
    QListWidget* currentList() const;
    QString folderOf(const QListWidget* list) const;
    QString selectedPath(const QListWidget* list) const;
    void fillList(QListWidget* list);
    void showSelected(const QListWidget* list);
    void editFinished();

    Ui::ParamTemplateDialog* ui;
    QString m_strBasePath = QStringLiteral("markParam/param/");
    TabWidget* m_pTabs = nullptr;
    QListWidget* m_pListBlue = nullptr;
    QListWidget* m_pListFiber = nullptr;
    QList<QDoubleSpinBox*> m_editors;
    MyInputTextDialog* m_pInputDialog = nullptr;
};
