#pragma once

class HPGLScanner;

// One state of the HPGL command grammar. scan() handles one upper-cased
// character; a state that changes the scanner's state does nothing afterwards,
// because setState() destroys it.
class HPGLState
{
public:
    explicit HPGLState(HPGLScanner* scanner = nullptr) : m_pScanner(scanner) {}
    virtual ~HPGLState() = default;

    void setScanner(HPGLScanner* scanner) { m_pScanner = scanner; }
    virtual void scan(char c) = 0;

protected:
    HPGLScanner* m_pScanner;
};

class HPGLState_Start : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_I : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_IN : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_P : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_PU_PD : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_X : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_ExpectY : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_Y : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

class HPGLState_ExpectNextX : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};

// Swallows everything up to and including the next ";".
class HPGLState_Error : public HPGLState
{
public:
    using HPGLState::HPGLState;
    void scan(char c) override;
};
