/*
 * Turns the bytes of a plot file into a painter path: the text is cleaned of line breaks, fed
 * character by character to the current state, and the finished drawing is taken from the plotter.
 * The states call back into the scanner, which holds the coordinates being read and passes pen
 * moves on to the plotter. Reading the file is a separate step, so that drawing works on bytes
 * alone.
 */
#include "hpglscanner.h"

#include <QCoreApplication>
#include <QFile>

#include "app/services/regularfile.h"
#include "import/hpglstate.h"
#include "import/plotter.h"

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

QPainterPath hpglDrawing(QByteArray data, float w, float h)
{
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    QString text = QString::fromLatin1(data);
    // Line breaks go before scanning, so a number split over two lines is read as one: "1", a line
    // feed and "2" give 12.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));

    // Declared before the scanner, which keeps a bare pointer to it, so the plotter is destroyed
    // after it.
    Plotter plotter;
    plotter.initialize();
    HPGLScanner scanner(&plotter);
    scanner.scanHPGLCode(text.toUtf8().toStdString());
    return plotter.getAllPath(w, h);
}

bool readHpglFile(const QString& path, QByteArray& data, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Cleared first, so that a failure leaves no bytes of an earlier file behind.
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
    // The size is checked before a byte is read. The message rounds it up to whole MB: 2 MB and
    // one byte is shown as 3.
    if (file.size() > kMaxHpglFileBytes)
        return fail(QCoreApplication::translate("HPGLScanner", "文件过大（%1 MB），PLT文件最大 %2 MB")
                        .arg((file.size() + mib - 1) / mib)
                        .arg(kMaxHpglFileBytes / mib));
    data = file.readAll();
    if (error)
        error->clear();
    return true;
}
