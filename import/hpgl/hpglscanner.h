#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <string>

class HPGLState;
class Plotter;

// Reads the HPGL subset IN, PU, PD and PA (with integer coordinate pairs)
// character by character through the HPGLState machine and draws on a
// Plotter; every other command is skipped up to its ";".
class HPGLScanner
{
public:
    explicit HPGLScanner(Plotter* plotter);
    ~HPGLScanner();
    HPGLScanner(const HPGLScanner&) = delete;
    HPGLScanner& operator=(const HPGLScanner&) = delete;

    // Upper-cases each byte (a-z only) and hands it to the current state.
    void scanHPGLCode(std::string code);
    // Destroys the current state and installs the given one (owned).
    void setState(HPGLState* state);

    void penUp();
    void penDown();
    void initialize();
    void penSetPoint();

    // The text scanned so far stops inside a PU, PD or PA command (a number
    // or a pair cut off, or the ";" that ends it): the last pen moves were
    // never carried out. An IN cut off changes nothing drawn.
    bool insidePenCommand() const;

    void setX(int x) { m_nX = x; }
    int getX() const { return m_nX; }
    void setXFact(int f) { m_nXFact = f; }
    int getXFact() const { return m_nXFact; }
    void setY(int y) { m_nY = y; }
    int getY() const { return m_nY; }
    void setYFact(int f) { m_nYFact = f; }
    int getYFact() const { return m_nYFact; }

private:
    int m_nX = 0;
    int m_nXFact = 1;
    int m_nY = 0;
    int m_nYFact = 1;
    std::unique_ptr<HPGLState> m_pState;
    Plotter* m_pPlotter;
};

// The drawing of a PLT file's bytes, fitted into w x h and centred on
// (w/2, h/2) (Plotter::getAllPath): the bytes up to the first zero byte,
// read as Latin-1, without line breaks. Empty when nothing is drawn.
// With cutShort given, a text that ends inside a pen command (a file cut
// short) draws nothing and *cutShort tells the line and the command cut
// off; otherwise *cutShort is emptied.
QPainterPath hpglDrawing(QByteArray data, float w, float h, QString* cutShort = nullptr);

// The largest PLT/HPGL file read, in bytes. Its text is held about five
// times over while it is scanned (bytes, Latin-1 text, UTF-8 copies).
constexpr qint64 kMaxHpglFileBytes = qint64(128) * 1024 * 1024;

// A PLT file's bytes for hpglDrawing. False with a reason, nothing read,
// when it cannot be opened or is larger than kMaxHpglFileBytes.
bool readHpglFile(const QString& path, QByteArray& data, QString* error = nullptr);
