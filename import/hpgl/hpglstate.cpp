/*
 * Recognises the pen commands one character at a time: the scanner hands a character to the
 * current state, which updates the scanner or moves the pen and then installs its successor.
 * Partial numbers and their signs live in the scanner, because a state object is destroyed on
 * every transition. A coordinate list runs from X through its separator to Y and back to X. A
 * point goes to the pen as soon as a separator or ";" ends its Y, so points drawn before a
 * malformed character stay.
 */
#include "hpglstate.h"

#include "import/hpgl/hpglscanner.h"

#include <climits>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Appends a digit to a coordinate with the given sign. Magnitudes stay within
// INT_MAX (so that negating Y stays defined); a longer number is malformed.
bool accumulate(int& value, int sign, char c)
{
    const long long d = c - '0';
    // The value already carries its sign, so the digit is added to the absolute value: -12 with
    // sign -1 and digit 3 gives 12, then 123, then -123. The sum is made in long long because ten
    // times a large int overflows. On failure the value is left untouched.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    magnitude = magnitude * 10 + d;
    if (magnitude > INT_MAX)
        return false;
    value = static_cast<int>(sign < 0 ? -magnitude : magnitude);
    return true;
}

void resetCoordinates(HPGLScanner* s)
{
    s->setX(0);
    s->setXFact(1);
    s->setY(0);
    s->setYFact(1);
}

} // namespace

void HPGLState_Start::scan(char c)
{
    if (c == ';')
        m_pScanner->setState(new HPGLState_Start);
    else if (c == 'P')
        m_pScanner->setState(new HPGLState_P);
    else if (c == 'I')
        m_pScanner->setState(new HPGLState_I);
    else
        m_pScanner->setState(new HPGLState_Error);
}

void HPGLState_I::scan(char c)
{
    if (c == 'N')
        m_pScanner->setState(new HPGLState_IN);
    else
        m_pScanner->setState(new HPGLState_Error);
}

void HPGLState_IN::scan(char c)
{
    if (c == ';') {
        // The plotter is reset only when ";" directly follows IN.
        m_pScanner->initialize();
        m_pScanner->setState(new HPGLState_Start);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

// The pen changes on the second letter, before a coordinate or the ";" is seen, so a bare "PU;"
// still lifts it.
void HPGLState_P::scan(char c)
{
    if (c == 'U' || c == 'D' || c == 'A') {
        if (c == 'U')
            m_pScanner->penUp();
        else if (c == 'D')
            m_pScanner->penDown();
        // PA keeps the pen state of the last PU or PD.
        resetCoordinates(m_pScanner);
        m_pScanner->setState(new HPGLState_PU_PD);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_PU_PD::scan(char c)
{
    if (isDigit(c)) {
        m_pScanner->setX(c - '0');
        m_pScanner->setState(new HPGLState_X);
    } else if (c == '-') {
        // The minus arrives before a digit, so X starts at 0 and the sign waits in the factor:
        // "-12" gives 0, -1, -12.
        m_pScanner->setX(0);
        m_pScanner->setXFact(-1);
        m_pScanner->setState(new HPGLState_X);
    } else if (c == ';') {
        m_pScanner->setState(new HPGLState_Start);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_X::scan(char c)
{
    if (isDigit(c)) {
        int x = m_pScanner->getX();
        if (accumulate(x, m_pScanner->getXFact(), c))
            m_pScanner->setX(x);
        else
            m_pScanner->setState(new HPGLState_Error);
    } else if (c == '-') {
        m_pScanner->setXFact(-1);
    } else if (c == ' ' || c == ',') {
        // The sign of the previous pair must go: without this, the second Y of "10,-5,20,7" would
        // be read as -7.
        m_pScanner->setY(0);
        m_pScanner->setYFact(1);
        m_pScanner->setState(new HPGLState_ExpectY);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_ExpectY::scan(char c)
{
    if (isDigit(c)) {
        m_pScanner->setY((c - '0') * m_pScanner->getYFact());
        m_pScanner->setState(new HPGLState_Y);
    } else if (c == '-') {
        m_pScanner->setYFact(-1);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_Y::scan(char c)
{
    if (isDigit(c)) {
        int y = m_pScanner->getY();
        if (accumulate(y, m_pScanner->getYFact(), c))
            m_pScanner->setY(y);
        else
            m_pScanner->setState(new HPGLState_Error);
    } else if (c == '-') {
        // A minus within Y starts the number over as a negative one: "1-5" gives -5.
        m_pScanner->setYFact(-1);
        m_pScanner->setY(0);
    } else if (c == ' ' || c == ',') {
        // The point is drawn before the state changes, since setState() destroys this object.
        m_pScanner->penSetPoint();
        m_pScanner->setState(new HPGLState_ExpectNextX);
    } else if (c == ';') {
        m_pScanner->penSetPoint();
        m_pScanner->setState(new HPGLState_Start);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_ExpectNextX::scan(char c)
{
    if (isDigit(c)) {
        m_pScanner->setXFact(1);
        m_pScanner->setX(c - '0');
        m_pScanner->setState(new HPGLState_X);
    } else if (c == '-') {
        m_pScanner->setX(0);
        m_pScanner->setXFact(-1);
        m_pScanner->setState(new HPGLState_X);
    } else {
        m_pScanner->setState(new HPGLState_Error);
    }
}

void HPGLState_Error::scan(char c)
{
    if (c == ';')
        m_pScanner->setState(new HPGLState_Start);
}
