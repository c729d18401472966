#pragma once

#include <QString>

// Reasons shared by the job builders when they refuse a whole job; they go
// to GlobalCfg::m_strErrReason and the job is not sent.
namespace JobRefusal {

// A coordinate an object handed over is not a finite number (NaN or
// infinite): it has no place in the field.
QString unplaceable();

} // namespace JobRefusal
