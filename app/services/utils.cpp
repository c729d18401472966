/*
 * Runs modal text and list dialogs, measures text, merges and compares property maps, and handles
 * small widget, encoding and debug chores. Each dialog blocks in exec() and then passes its result
 * through one shared helper, so trimming and the ok flag work alike in all of them. List
 * comparison rests on map comparison, element by element. Nothing is kept between calls, so no
 * order of calls is needed.
 */
#include "utils.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An absolute difference, not scaled to the size of the values: 1.0 and 1.0000005 count as equal,
// 1.0 and 1.00001 do not.
constexpr double kDoubleTolerance = 1e-6;

// Cancelling gives an empty string and false. An accepted "  ab " gives "ab" and true, while
// accepted blanks alone give an empty string and false. ok may be null.
QString acceptedText(bool accepted, const QString& entered, bool* ok)
{
    const QString result = accepted ? entered.trimmed() : QString();
    if (ok)
        *ok = accepted && !result.isEmpty();
    return result;
}

void removeHelpButton(QWidget& dialog)
{
    // Clears a single bit and keeps the caller's other flags. Changing flags hides a visible
    // widget, so this belongs before exec().
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void setDialogButtonTexts(QInputDialog& dialog)
{
    dialog.setOkButtonText(QObject::tr("确定"));
    dialog.setCancelButtonText(QObject::tr("取消"));
}

} // namespace

QString Utils::inputDlgGetMultiLineText(QWidget* parent, const QString& title, const QString& label,
                                        const QString& text, bool* ok, Qt::WindowFlags flags,
                                        Qt::InputMethodHints hints)
{
    Q_UNUSED(hints)
    QInputDialog dialog(parent, flags);
    removeHelpButton(dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    // Gives the text mode a multi-line editor; line breaks inside the text survive the later
    // trimming, outer ones do not.
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    setDialogButtonTexts(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return acceptedText(accepted, dialog.textValue(), ok);
}

QString Utils::inputDlgGetSingleLineText(QWidget* parent, const QString& title, const QString& label,
                                         const QString& text, bool* ok, int maxLength,
                                         bool inputMethodEnabled, QRegExp regExp)
{
    Q_UNUSED(parent)
    QDialog dialog;
    removeHelpButton(dialog);
    dialog.setWindowTitle(title);
    // The dialog on the stack owns the layout and widgets, so they are freed on return; the edit
    // must be read before that.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("lineEdit"));
    // Set before the text, so an initial text longer than maxLength is cut to it.
    edit->setMaxLength(maxLength);
    edit->setAttribute(Qt::WA_InputMethodEnabled, inputMethodEnabled);
    // An empty pattern, the default, sets no validator. The edit owns the one created here.
    if (!regExp.isEmpty())
        edit->setValidator(new QRegExpValidator(regExp, edit));
    edit->setText(text);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    // The button box emits accepted() for YesRole and rejected() for NoRole, which the connections
    // below turn into the dialog's result.
    buttons->addButton(QObject::tr("确定"), QDialogButtonBox::YesRole);
    buttons->addButton(QObject::tr("取消"), QDialogButtonBox::NoRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return acceptedText(accepted, edit->text(), ok);
}

QString Utils::inputDlgSelectItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items, bool* ok, Qt::WindowFlags flags,
                                  Qt::InputMethodHints hints)
{
    QInputDialog dialog(parent, flags);
    removeHelpButton(dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    // The list view replaces only a non-editable combo box, hence the setComboBoxEditable(false)
    // below.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setInputMethodHints(hints);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    setDialogButtonTexts(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return acceptedText(accepted, dialog.textValue(), ok);
}

int Utils::getContentWidth(QFont font, QString text)
{
    const QRect rect = QFontMetrics(font).boundingRect(text);
    // QRect's right() is left + width - 1, so the 1 is added back: left 2 and width 10 give 11 - 2
    // + 1 = 10.
    return rect.right() - rect.left() + 1;
}

int Utils::getContentHeight(QFont font, QString text)
{
    const QRect rect = QFontMetrics(font).boundingRect(text);
    return rect.bottom() - rect.top() + 1;
}

QMap<QString, QVariant> Utils::mergeQMap(QMap<QString, QVariant> base, QMap<QString, QVariant> changes)
{
    // On a shared key the change wins: {a:1, b:2} with {b:3, c:4} gives {a:1, b:3, c:4}. base is a
    // by-value copy, so the caller's map stays as it was.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The order of arguments matters, as extra keys in a are ignored: {x, y} against {x} can be true,
// {x} against {x, y} is false. An empty b matches any a.
bool Utils::compareQMapSame(const QMap<QString, QVariant>& a, const QMap<QString, QVariant>& b)
{
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const auto found = a.constFind(it.key());
        if (found == a.cend())
            return false;
        if (found.value() == it.value())
            continue;
        // The tolerance applies only if both values are stored as doubles; other types must
        // already have compared equal above.
        const bool bothDouble = found.value().userType() == QMetaType::Double && it.value().userType() == QMetaType::Double;
        if (!bothDouble || std::fabs(found.value().toDouble() - it.value().toDouble()) > kDoubleTolerance)
            return false;
    }
    return true;
}

bool Utils::compareListQMapSame(QList<QVariant>& a, QList<QVariant>& b)
{
    if (a.size() != b.size())
        return false;
    // Elements are paired by position, so the same maps in another order differ. Within a pair,
    // extra keys in a's map are ignored too.
    for (int i = 0; i < a.size(); ++i) {
        if (!compareQMapSame(a.at(i).toMap(), b.at(i).toMap()))
            return false;
    }
    return true;
}

void Utils::qTextEditSetText(QTextEdit* edit, QString text)
{
    if (!edit)
        return;
    // Taken first because setPlainText() moves the caret to the start.
    const int position = edit->textCursor().position();
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    // A caret beyond the shorter new text goes to its end.
    cursor.setPosition(qMin(position, edit->document()->characterCount() - 1));
    // textCursor() returns a copy, so the moved caret shows only once it is set back.
    edit->setTextCursor(cursor);
}

void Utils::cmbSetCurrentIndexByData(QComboBox* box, const QVariant& data)
{
    if (!box)
        return;
    // Matches the items' user data, not their visible text. With no match findData() gives -1 and
    // the current selection stays.
    const int index = box->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

std::string Utils::chineseQStringToStdString(QString text)
{
    // Characters the locale's encoding lacks are replaced, so the text may not convert back
    // unchanged.
    const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(text);
    return std::string(bytes.constData());
}

void Utils::qDebugQPainterPath(QPainterPath& path, QString name, bool detail)
{
    qDebug() << name + QStringLiteral(": ") << path;
    if (!detail)
        return;
    qDebug() << name + QStringLiteral(" SubpathPolygons begin;");
    // Yields one polygon per subpath, with curves flattened into line segments.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    qDebug() << "QList<QPolygonF> size:" << polygons.size();
    for (int i = 0; i < polygons.size(); ++i)
        qDebug() << "list.at(" << i << "):" << polygons.at(i);
    qDebug() << name + QStringLiteral(" SubpathPolygons end");
}

bool Utils::AndroidRequestReadPermissions()
{
    return true;
}

bool Utils::AndroidRequestWritePermissions()
{
    return true;
}

bool Utils::AndroidRequestCameraPermissions()
{
    return true;
}

bool Utils::AndroidRequestWIFIPermissions()
{
    return true;
}

bool Utils::AndroidRequestFineLocationPermissions()
{
    return true;
}

bool Utils::AndroidRequestCoarseLocationPermissions()
{
    return true;
}

// Both arguments are ignored, so the answer is the same for any permission.
bool Utils::AndroidRequestPermissions(QString permission, QString name)
{
    Q_UNUSED(permission)
    Q_UNUSED(name)
    return true;
}
