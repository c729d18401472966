/*
 * Each operation ignores its image and returns a constant: null image, zeros or 0.
 */
#include "cbinarization.h"

QImage CBinarization::grayScaleImg(QImage&) { return {}; }
std::vector<int> CBinarization::Histogram(QImage&) { return std::vector<int>(256, 0); }
int CBinarization::Otsu(QImage&) { return 0; }
QImage CBinarization::process(QImage&, int) { return {}; }
