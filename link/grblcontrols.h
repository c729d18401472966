#pragma once

#include <QObject>
#include <QString>

class SerialControl;

// Direct controls of GRBL machines: each G-code line travels as one control
// command over the link. The editing facade owns one and forwards its calls.
class GrblControls : public QObject
{
    Q_OBJECT
public:
    explicit GrblControls(SerialControl* link, QObject* parent = nullptr);

    void sendGrblCmd(QString text);
    void GRBLDevLaserOn(float power);
    void GRBLDevLaserOff();
    void devMoveControl(float x, float y, float feed, float power);
    void devMoveControlZ(float z, float feed, float power);
    void devMoveControlReset();

    // A number as G-code carries it: at most six significant digits.
    static QString number(double value);

private:
    void line(const QString& text);
    void restoreLaser();

    SerialControl* m_pLink;
    float m_fGrblLaserPower = 0;
};
