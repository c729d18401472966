#include "paramtemplatedialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/widgets/messagebox.h"
#include "app/widgets/myinputtextdialog.h"
#include "app/widgets/tabwidget.h"
#include "ui/mark/markparamrows.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

// In the order of ParamTemplateFile::keys(); the last column is the value a
// missing key reads as.
struct TemplateRow {
    MarkParamRows::Row row;
    double fallback;
};

const QList<TemplateRow>& rows()
{
    static const QList<TemplateRow> r = {
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "功率(%)"), "label_5", "dspinMarkPower", "power", "%", 0, 100, QT_TRANSLATE_NOOP("ParamTemplateDialog", "功率"), 0}, 50},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "频率(KHz)"), "label_4", "dspinMarkFreq", "freq", "KHz", 0, 1000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "频率"), 0}, 30},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "速度(毫米/秒)"), "label_2", "dspinMarkSpeed", "markSpeed", "mm/s", 0, 100000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "标刻速度"), 0}, 2000},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "脉冲宽度(ns)"), "lblMarkPulseWidth", "dspinMarkPulseWidth", "pulseWidth", "ns", 0, 100000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "脉冲宽度"), 0}, 10},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "跳跃(毫米/秒)"), "label_3", "dspinJumpSpeed", "jumpSpeed", "mm/s", 0, 100000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "跳跃速度"), 0}, 6000},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "开光延时(微秒)"), "label_8", "dspinLaserOnDelay", "laserOnDelay", "us", -3000, 70000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "开激光延迟"), 0}, 50},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "关光延时(微秒)"), "label_13", "dspinLaserOffDelay", "laserOffDelay", "us", 0, 70000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "关激光延迟"), 0}, 200},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "跳跃延时(微秒)"), "label_9", "dspinJumpDelay", "jumpDelay", "us", 0, 100000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "跳跃延迟"), 0}, 200},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "拐角延时(微秒)"), "label_10", "dspinPolygonDelay", "polygonDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "转折点延迟"), 0}, 100},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "结束延时(微秒)"), "label_12", "dspinMarkEndDelay", "markEndDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "标刻结束延迟"), 0}, 0},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "标刻次数"), "lblRepeatCount", "dspinRepeatCount", "markCount", "", 0, 100000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "标刻次数"), 0}, 1},
        {{QT_TRANSLATE_NOOP("ParamTemplateDialog", "点数值"), "lblDotValue", "dspinDotValue", "markPoint", nullptr, 0, 10000, QT_TRANSLATE_NOOP("ParamTemplateDialog", "点数值"), 0}, 5},
    };
    return r;
}

constexpr char kBlueFolder[] = "blue/";
constexpr char kFiberFolder[] = "fiber/";
constexpr int kFiberTab = 1;

QLabel* heading(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(MarkParamRows::fontFamily());
    font.setPointSize(16);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

ParamTemplateDialog::ParamTemplateDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ParamTemplateDialog"));
    QFont font(MarkParamRows::fontFamily());
    font.setPointSize(16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MarkParamRows::titleBar(tr("参数模板管理"), this, "lblTitle"));

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(10, 10, 10, 10);
    auto* paramColumn = new QVBoxLayout;
    paramColumn->addWidget(heading(tr("参数"), this, "lblParam"));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    QList<MarkParamRows::Row> editorRows;
    for (const TemplateRow& r : rows())
        editorRows.append(r.row);
    m_editors = MarkParamRows::build("ParamTemplateDialog", editorRows, this, grid, 0);
    paramColumn->addLayout(grid);
    paramColumn->addStretch(1);
    columns->addLayout(paramColumn, 2);

    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(heading(tr("模板名称"), this, "lblTemplateName"));
    m_pTabs = new TabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("tabWgtName"));
    m_pTabs->setFont(font);
    auto* tabBlue = new QWidget;
    tabBlue->setObjectName(QStringLiteral("tabBlue"));
    auto* blueLayout = new QVBoxLayout(tabBlue);
    m_pListBlue = new QListWidget(tabBlue);
    m_pListBlue->setObjectName(QStringLiteral("listWidgetBlue"));
    blueLayout->addWidget(m_pListBlue);
    auto* tabFiber = new QWidget;
    tabFiber->setObjectName(QStringLiteral("tabFiber"));
    auto* fiberLayout = new QVBoxLayout(tabFiber);
    m_pListFiber = new QListWidget(tabFiber);
    m_pListFiber->setObjectName(QStringLiteral("listWidgetFiber"));
    fiberLayout->addWidget(m_pListFiber);
    m_pTabs->addTab(tabBlue, tr("蓝光"));
    m_pTabs->addTab(tabFiber, tr("光纤"));
    m_pTabs->setCurrentIndex(kFiberTab);
    m_pTabs->tabBar()->setUsesScrollButtons(false);
    m_pListBlue->setFont(font);
    m_pListFiber->setFont(font);
    nameColumn->addWidget(m_pTabs, 1);
    columns->addLayout(nameColumn, 2);

    auto* buttonColumn = new QVBoxLayout;
    const struct {
        const char* name;
        QString text;
    } buttons[] = {{"btnAdd", tr("新增")}, {"btnDel", tr("删除")}, {"btnInput", tr("导入")},
                   {"btnExport", tr("导出")}, {"btnClose", tr("退出")}};
    QList<QPushButton*> made;
    buttonColumn->addSpacing(40);
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QLatin1String(b.name));
        button->setFont(font);
        button->setMinimumHeight(50);
        button->setFocusPolicy(Qt::NoFocus);
        buttonColumn->addWidget(button);
        made.append(button);
    }
    buttonColumn->addStretch(1);
    columns->addLayout(buttonColumn, 1);
    layout->addLayout(columns, 1);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->availableGeometry().size());
    setWindowFlags(Qt::FramelessWindowHint);

    m_pInputDialog = new MyInputTextDialog(this);
    m_pInputDialog->show();
    m_pInputDialog->hide();
    connect(m_pInputDialog, &MyInputTextDialog::finished, this, &ParamTemplateDialog::inputFinished);

    connect(made.at(0), &QPushButton::clicked, this, &ParamTemplateDialog::on_btnAdd_clicked);
    connect(made.at(1), &QPushButton::clicked, this, &ParamTemplateDialog::on_btnDel_clicked);
    connect(made.at(2), &QPushButton::clicked, this, &ParamTemplateDialog::on_btnInput_clicked);
    connect(made.at(3), &QPushButton::clicked, this, &ParamTemplateDialog::on_btnExport_clicked);
    connect(made.at(4), &QPushButton::clicked, this, &ParamTemplateDialog::on_btnClose_clicked);
    connect(m_pTabs, &QTabWidget::tabBarClicked, this, &ParamTemplateDialog::on_tabWgtName_tabBarClicked);
    // A tab changed by other means (the keyboard) shows its template too, so
    // an edit never lands in a template whose values are not shown.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int) { showSelected(currentList()); });
    connect(m_pListBlue, &QListWidget::itemClicked, this, &ParamTemplateDialog::on_listWidgetBlue_itemClicked);
    connect(m_pListFiber, &QListWidget::itemClicked, this, &ParamTemplateDialog::on_listWidgetFiber_itemClicked);
    for (QListWidget* list : {m_pListBlue, m_pListFiber}) {
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int) {
            if (list == currentList())
                showSelected(list);
        });
    }
    for (QDoubleSpinBox* editor : m_editors)
        connect(editor, &QDoubleSpinBox::editingFinished, this, &ParamTemplateDialog::editFinished);
}

ParamTemplateDialog::~ParamTemplateDialog() = default;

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
    const QListWidgetItem* item = list->currentItem();
    return item ? ParamTemplateFile::pathOf(folderOf(list), item->text()) : QString();
}

void ParamTemplateDialog::showParam(QString path)
{
    QMap<QString, double> defaults;
    for (const TemplateRow& r : rows())
        defaults.insert(QLatin1String(r.row.key), r.fallback);
    const QMap<QString, double> values = ParamTemplateFile::read(path, defaults);
    for (int i = 0; i < m_editors.size(); ++i)
        m_editors.at(i)->setValue(values.value(QLatin1String(rows().at(i).row.key)));
}

bool ParamTemplateDialog::saveParam(QString path)
{
    ParamTemplateFile::Values values;
    for (int i = 0; i < m_editors.size(); ++i)
        values.append({QLatin1String(rows().at(i).row.key), m_editors.at(i)->value()});
    return ParamTemplateFile::write(path, values);
}

void ParamTemplateDialog::fillList(QListWidget* list)
{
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
    m_pInputDialog->setWindowModality(Qt::WindowModal);
    m_pInputDialog->show();
    m_pInputDialog->raise();
    m_pInputDialog->activateWindow();
}

void ParamTemplateDialog::inputFinished()
{
    const QString name = m_pInputDialog->text();
    if (!name.isEmpty() && !ParamTemplateFile::isValidName(name)) {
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
    const QString path = ParamTemplateFile::pathOf(folderOf(list), item->text());
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
    {
        const QSignalBlocker block(list);
        const int row = list->row(item);
        delete list->takeItem(row);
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
