/*
 * Moves the laser parameters between the spin boxes and one template file, driven by a single
 * table of editors, keys and defaults. The current tab picks the list, the list picks the folder,
 * and the selected item picks the file; ParamTemplateFile does the reading and writing. Setting
 * the editors from a file writes nothing back, because QDoubleSpinBox::setValue does not emit
 * editingFinished. An edit goes to whatever is selected at that moment, so code that changes a
 * list or its selection must also load the new selection into the editors.
 */
#include "ui/mark/paramtemplatedialog.h"
#include "ui_paramtemplatedialog.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include "app/widgets/messagebox.h"
#include "app/widgets/myinputtextdialog.h"
#include "app/widgets/tabwidget.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

// The editors in the order of ParamTemplateFile::keys(), with the value a
// missing key reads as. Captions, ranges and decimals are the form's.
struct TemplateRow {
    // A pointer to member, so the table can be constant and exist before any form does;
    // ui->*r.editor resolves it for one dialog.
    QDoubleSpinBox* Ui::ParamTemplateDialog::*editor;
    const char* key;
    double fallback;
};

const TemplateRow kRows[] = {
    {&Ui::ParamTemplateDialog::dspinMarkPower, "power", 50},
    {&Ui::ParamTemplateDialog::dspinMarkFreq, "freq", 30},
    {&Ui::ParamTemplateDialog::dspinMarkSpeed, "markSpeed", 2000},
    {&Ui::ParamTemplateDialog::dspinMarkPulseWidth, "pulseWidth", 10},
    {&Ui::ParamTemplateDialog::dspinJumpSpeed, "jumpSpeed", 6000},
    {&Ui::ParamTemplateDialog::dspinLaserOnDelay, "laserOnDelay", 50},
    {&Ui::ParamTemplateDialog::dspinLaserOffDelay, "laserOffDelay", 200},
    {&Ui::ParamTemplateDialog::dspinJumpDelay, "jumpDelay", 200},
    {&Ui::ParamTemplateDialog::dspinPolygonDelay, "polygonDelay", 100},
    {&Ui::ParamTemplateDialog::dspinMarkEndDelay, "markEndDelay", 0},
    {&Ui::ParamTemplateDialog::dspinRepeatCount, "markCount", 1},
    {&Ui::ParamTemplateDialog::dspinDotValue, "markPoint", 5},
};

constexpr char kBlueFolder[] = "blue/";
constexpr char kFiberFolder[] = "fiber/";
// Any other tab index counts as the blue list.
constexpr int kFiberTab = 1;

} // namespace

ParamTemplateDialog::ParamTemplateDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ParamTemplateDialog)
{
    // The buttons', the tab bar's and the lists' on_ slots are joined by name.
    ui->setupUi(this);
    m_pTabs = ui->tabWgtName;
    m_pListBlue = ui->listWidgetBlue;
    m_pListFiber = ui->listWidgetFiber;
    for (const TemplateRow& r : kRows)
        m_editors.append(ui->*r.editor);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->availableGeometry().size());
    setWindowFlags(Qt::FramelessWindowHint);

    m_pInputDialog = new MyInputTextDialog(this);
    m_pInputDialog->show();
    m_pInputDialog->hide();
    connect(m_pInputDialog, &MyInputTextDialog::finished, this, &ParamTemplateDialog::inputFinished);

    // A tab changed by other means (the keyboard) shows its template too, so
    // an edit never lands in a template whose values are not shown.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int) { showSelected(currentList()); });
    for (QListWidget* list : {m_pListBlue, m_pListFiber}) {
        // Selection moved by the keyboard arrives here. The list of the hidden tab is ignored, or
        // its template would replace the values shown for the current one.
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int) {
            if (list == currentList())
                showSelected(list);
        });
    }
    for (QDoubleSpinBox* editor : m_editors)
        connect(editor, &QDoubleSpinBox::editingFinished, this, &ParamTemplateDialog::editFinished);
}

ParamTemplateDialog::~ParamTemplateDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

QListWidget* ParamTemplateDialog::currentList() const
{
    return m_pTabs->currentIndex() == kFiberTab ? m_pListFiber : m_pListBlue;
}

QString ParamTemplateDialog::folderOf(const QListWidget* list) const
{
    return ParamTemplateFile::folderPath(QLatin1String(list == m_pListFiber ? kFiberFolder : kBlueFolder));
}

QString ParamTemplateDialog::selectedPath(const QListWidget* list) const
{
    // No current item gives an empty path, which showParam reads as defaults and editFinished does
    // not write.
    const QListWidgetItem* item = list->currentItem();
    return item ? ParamTemplateFile::pathOf(folderOf(list), item->text()) : QString();
}

void ParamTemplateDialog::showParam(QString path)
{
    QMap<QString, double> defaults;
    for (const TemplateRow& r : kRows)
        defaults.insert(QLatin1String(r.key), r.fallback);
    // Without a refusal argument read() does not check ranges, so the editors clamp what they are
    // given. A file holding only power=80 gives 80 for power and the table's defaults for the
    // rest, such as 30 for freq.
    const QMap<QString, double> values = ParamTemplateFile::read(path, defaults);
    for (const TemplateRow& r : kRows)
        (ui->*r.editor)->setValue(values.value(QLatin1String(r.key)));
}

bool ParamTemplateDialog::saveParam(QString path)
{
    // All rows are written, not just the edited one, so defaults and clamped values on show become
    // stored ones at the first finished edit.
    ParamTemplateFile::Values values;
    for (const TemplateRow& r : kRows)
        values.append({QLatin1String(r.key), (ui->*r.editor)->value()});
    return ParamTemplateFile::write(path, values);
}

void ParamTemplateDialog::fillList(QListWidget* list)
{
    // Clearing and selecting would otherwise load templates while the list is half filled. The
    // caller shows the selection afterwards.
    const QSignalBlocker block(list);
    list->clear();
    const QDir dir(folderOf(list));
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        if (name != QLatin1String("default"))
            list->addItem(name);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void ParamTemplateDialog::showSelected(const QListWidget* list)
{
    // An empty list keeps the editors; edits then write nothing.
    if (list->count() > 0)
        showParam(selectedPath(list));
}

void ParamTemplateDialog::showEvent(QShowEvent* event)
{
    // Each show reads the folders again and selects the first row, so the earlier selection is not
    // kept.
    fillList(m_pListBlue);
    fillList(m_pListFiber);
    QListWidget* list = currentList();
    showParam(list->count() > 0 ? selectedPath(list) : QString());
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void ParamTemplateDialog::on_tabWgtName_tabBarClicked(int index)
{
    // Goes by the clicked index, so the result does not depend on whether the current tab has
    // changed yet.
    showSelected(index == kFiberTab ? m_pListFiber : m_pListBlue);
}

void ParamTemplateDialog::on_listWidgetBlue_itemClicked(QListWidgetItem* item)
{
    if (item)
        showParam(ParamTemplateFile::pathOf(folderOf(m_pListBlue), item->text()));
}

void ParamTemplateDialog::on_listWidgetFiber_itemClicked(QListWidgetItem* item)
{
    if (item)
        showParam(ParamTemplateFile::pathOf(folderOf(m_pListFiber), item->text()));
}

void ParamTemplateDialog::editFinished()
{
    QListWidget* list = currentList();
    if (list->count() == 0)
        return;
    const QString path = selectedPath(list);
    if (!path.isEmpty())
        saveParam(path);
}

void ParamTemplateDialog::on_btnAdd_clicked()
{
    m_pInputDialog->setTitle(tr("模板名称输入"));
    // show() returns at once; the name is picked up in inputFinished().
    m_pInputDialog->setWindowModality(Qt::WindowModal);
    m_pInputDialog->show();
    m_pInputDialog->raise();
    m_pInputDialog->activateWindow();
}

void ParamTemplateDialog::inputFinished()
{
    const QString name = m_pInputDialog->text();
    if (!name.isEmpty() && !ParamTemplateFile::isValidName(name)) {
        // "default" in any letter case is turned down without a message; a name such as "a/b" gets
        // one.
        if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
            showInformation(nullptr, tr("提示"), tr("模板名称不能包含路径符号、“..”或控制字符!"), QMessageBox::Ok,
                            QMessageBox::Ok);
    } else if (!name.isEmpty()) {
        QListWidget* list = currentList();
        const QString path = ParamTemplateFile::pathOf(folderOf(list), name);
        if (!path.isEmpty()) {
            {
                const QSignalBlocker block(list);
                list->addItem(name);
                list->setCurrentRow(list->count() - 1);
            }
            // Load before save: a name without a file gets the defaults, not the values of the
            // template shown before, and an existing file keeps its own values.
            showParam(path);
            saveParam(path);
        }
    }
    activateWindow();
}

void ParamTemplateDialog::on_btnDel_clicked()
{
    QListWidget* list = currentList();
    QListWidgetItem* item = list->currentItem();
    // The laser kind's default pen set is never deleted here, in whatever
    // letter case a file system that ignores case lists it.
    if (list->count() == 0 || !item || item->text().compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return;
    // Taken before the item is deleted below, as its text is needed for the path.
    const QString path = ParamTemplateFile::pathOf(folderOf(list), item->text());
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
    {
        const QSignalBlocker block(list);
        const int row = list->row(item);
        // takeItem() hands the item over to the caller, so it must be deleted here.
        delete list->takeItem(row);
        // The row that moves up is selected, or the new last one: of three rows, deleting row 0
        // selects 0, deleting row 2 selects min(2, 1) = 1.
        if (list->count() > 0)
            list->setCurrentRow(qMin(row, list->count() - 1));
    }
    showParam(list->count() > 0 ? selectedPath(list) : QString());
}

void ParamTemplateDialog::on_btnClose_clicked()
{
    close();
    emit widgetClose();
}
