#pragma once

#include <QString>

// The marking page's mark-mode texts, translated in the page's context.
namespace MarkPageTexts {
constexpr int kModeCount = 7;
// The translated item text of mark mode 0..6.
QString mode(int index);
} // namespace MarkPageTexts
