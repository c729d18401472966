#include "markparamrows.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>

namespace MarkParamRows {

QString fontFamily()
{
    return QStringLiteral("微软雅黑");
}

double shownValue(const QDoubleSpinBox* editor, double stored)
{
    // QDoubleSpinBox rounds through its decimal text the same way.
    const double rounded = QString::number(stored, 'f', editor->decimals()).toDouble();
    return qBound(editor->minimum(), rounded, editor->maximum());
}

QFrame* titleBar(const QString& title, QWidget* parent, const char* labelName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMaximumHeight(60);
    frame->setProperty("type", QStringLiteral("top"));
    auto* layout = new QHBoxLayout(frame);
    auto* label = new QLabel(title, frame);
    label->setObjectName(QLatin1String(labelName));
    QFont font(fontFamily());
    font.setPointSize(16);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("type", QStringLiteral("top"));
    layout->addWidget(label, 1);
    return frame;
}

QDoubleSpinBox* makeEditor(QWidget* parent, const QString& objectName, double minimum, double maximum, int decimals)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setContextMenuPolicy(Qt::NoContextMenu);
    spin->setInputMethodHints(Qt::ImhDigitsOnly);
    spin->setDecimals(decimals);
    spin->setSingleStep(1);
    spin->setRange(minimum, maximum);
    spin->setProperty("type", QStringLiteral("markParamWidth"));
    return spin;
}

QList<QDoubleSpinBox*> build(const char* context, const QList<Row>& rows, QWidget* parent, QGridLayout* grid,
                             int gridRow, QList<QLabel*>* labels)
{
    QFont font(fontFamily());
    font.setPointSize(16);
    QList<QDoubleSpinBox*> editors;
    for (const Row& row : rows) {
        auto* label = new QLabel(QCoreApplication::translate(context, row.caption), parent);
        label->setObjectName(QLatin1String(row.labelName));
        label->setFont(font);
        QDoubleSpinBox* spin = makeEditor(parent, QLatin1String(row.editorName), row.minimum, row.maximum, row.decimals);
        spin->setFont(font);
        spin->setMinimumHeight(40);
        spin->setProperty("title", QCoreApplication::translate(context, row.title));
        if (row.unit)
            spin->setProperty("unit", QString::fromUtf8(row.unit));
        grid->addWidget(label, gridRow, 0);
        grid->addWidget(spin, gridRow, 1);
        ++gridRow;
        editors.append(spin);
        if (labels)
            labels->append(label);
    }
    return editors;
}

} // namespace MarkParamRows
