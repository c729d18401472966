#include "hpglscanner.h"

#include <QCoreApplication>
#include <QFile>

#include "app/services/regularfile.h"
#include "import/hpgl/hpglstate.h"
#include "import/hpgl/plotter.h"

HPGLScanner::HPGLScanner(Plotter* plotter)
    : m_pState(new HPGLState_Start(this)), m_pPlotter(plotter)
{
}

HPGLScanner::~HPGLScanner() = default;

void HPGLScanner::scanHPGLCode(std::string code)
{
    for (char c : code) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        m_pState->scan(c);
    }
}

void HPGLScanner::setState(HPGLState* state)
{
    // The caller may be the state being replaced; it returns right after.
    state->setScanner(this);
    m_pState.reset(state);
}

void HPGLScanner::penUp()
{
    m_pPlotter->penUp();
}

void HPGLScanner::penDown()
{
    m_pPlotter->penDown();
}

void HPGLScanner::initialize()
{
    m_pPlotter->initialize();
}

void HPGLScanner::penSetPoint()
{
    m_pPlotter->penSetPoint(m_nX, m_nY);
}

bool HPGLScanner::insidePenCommand() const
{
    const HPGLState* s = m_pState.get();
    return dynamic_cast<const HPGLState_P*>(s) || dynamic_cast<const HPGLState_PU_PD*>(s)
           || dynamic_cast<const HPGLState_X*>(s) || dynamic_cast<const HPGLState_ExpectY*>(s)
           || dynamic_cast<const HPGLState_Y*>(s) || dynamic_cast<const HPGLState_ExpectNextX*>(s);
}

namespace {
// The number of the last line of the text: a line feed, CR LF and a CR
// alone each end one.
int lastLine(const QByteArray& data)
{
    int ends = 0;
    for (int i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')))
            ++ends;
    }
    const bool ended = data.endsWith('\n') || data.endsWith('\r');
    return ended ? ends : ends + 1;
}
}

QPainterPath hpglDrawing(QByteArray data, float w, float h, QString* cutShort)
{
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    QString text = QString::fromLatin1(data);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));

    Plotter plotter;
    plotter.initialize();
    HPGLScanner scanner(&plotter);
    scanner.scanHPGLCode(text.toUtf8().toStdString());
    if (cutShort)
        cutShort->clear();
    if (cutShort && scanner.insidePenCommand()) {
        // What is left of the command, from its first letter on.
        QString command = text.mid(text.lastIndexOf(QLatin1Char(';')) + 1);
        constexpr int kShown = 24;
        if (command.size() > kShown)
            command = command.left(kShown) + QStringLiteral("…");
        *cutShort = QCoreApplication::translate("HPGLScanner", "PLT文件在第 %1 行中断：最后一条命令“%2”没有结束，未导入任何图形")
                        .arg(lastLine(data))
                        .arg(command);
        return QPainterPath();
    }
    return plotter.getAllPath(w, h);
}

bool readHpglFile(const QString& path, QByteArray& data, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    data.clear();
    // Only a regular file is opened (a pipe would hold the caller until a
    // writer came); otherwise the system's reason, with the file named.
    const QString notFile = RegularFile::refusal(path);
    if (!notFile.isEmpty())
        return fail(notFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(RegularFile::naming(path, file.errorString()));
    constexpr qint64 mib = 1024 * 1024;
    if (file.size() > kMaxHpglFileBytes)
        return fail(QCoreApplication::translate("HPGLScanner", "文件过大（%1 MB），PLT文件最大 %2 MB")
                        .arg((file.size() + mib - 1) / mib)
                        .arg(kMaxHpglFileBytes / mib));
    data = file.readAll();
    if (error)
        error->clear();
    return true;
}
