#pragma once

class CObjBase;
class CObjImageOutline;

// Gives an object the sizes a document hands it: a square lens field of
// lensMm millimetres, virtual 65535 and real (scene) 10 units per millimetre,
// and sets GlobalCfg to the same field.
void putOnField(CObjBase* obj, int lensMm = 100);
void initField(int lensMm = 100);

// A depth-map relief on the field: a uniform mid-grey picture of width x
// height pixels, 0.1 mm a pixel, with the given dot pitch and depth (mm).
CObjImageOutline* greyRelief(int width, int height, double dotPitch, double depth);
