#pragma once

#include <QString>

// Registers a fixed font file so that glyph metrics do not depend on the
// machine's fonts; returns its family name ("Liberation Sans"), empty when
// the file is missing.
QString registerTestFont();
