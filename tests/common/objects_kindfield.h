#pragma once

class CObjBase;

// Gives an object the sizes a document hands it: a square lens field of
// lensMm millimetres, virtual 65535 and real (scene) 10 units per millimetre,
// and sets GlobalCfg to the same field.
void putOnField(CObjBase* obj, int lensMm = 100);
void initField(int lensMm = 100);
