#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>

// Reasons shared by the job builders when they refuse a whole job; they go
// to GlobalCfg::m_strErrReason and the job is not sent.
namespace JobRefusal {

// A coordinate an object handed over is not a finite number (NaN or
// infinite): it has no place in the field.
QString unplaceable();

// A relief's dot pitch (mm per layer) must be above 0: with none, its
// layers cannot be counted. Empty when the pitch is sound.
QString reliefPitch(double pitch);

// Places coordinates in absolute virtual units (truncated toward zero) and
// notes one that is not a finite number, for the builder to refuse the job.
class Placement
{
public:
    qint64 operator()(double v)
    {
        if (!std::isfinite(v)) {
            m_failed = true;
            return 0;
        }
        return qint64(std::trunc(v));
    }
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

} // namespace JobRefusal
