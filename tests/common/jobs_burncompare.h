#pragma once

#include <QImage>

class Document;

// What the simulated machine burned against what the document draws: both
// pictures cover the whole field, the same number of pixels across.
namespace BurnCompare {

// Share of the marked pixels of a that lie within radius pixels of a marked
// pixel of b.
double overlap(const QImage& a, const QImage& b, int radius);
int markedCount(const QImage& image);
// The document drawn by its own objects over the field, fieldPx across
// (clears the selection so that no handles are drawn).
QImage renderDocument(Document& doc, int fieldPx);

} // namespace BurnCompare
