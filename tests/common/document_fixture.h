#pragma once

#include <QString>

class Document;
class CObjText;
class CObjVector;
class CObjBarCode;
class CObjImage;

// A document on a square field of lensMm millimetres, sized the way the main
// window sizes it (real 10 units per mm, a centred scene ten times that,
// virtual 65535).
void setUpDocument(Document& doc, int lensMm = 100);

// Objects made through the document's factory and added to its scene.
CObjText* addText(Document& doc, const QString& text, float cx = 0, float cy = 0);
CObjVector* addRect(Document& doc, float w, float h, float cx = 0, float cy = 0);
CObjVector* addCircle(Document& doc, float r, float cx = 0, float cy = 0);
CObjBarCode* addBarCode(Document& doc, const QString& text, float cx = 0, float cy = 0);
CObjImage* addImage(Document& doc, float cx = 0, float cy = 0);
