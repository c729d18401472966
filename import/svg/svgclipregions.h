#pragma once

#include <QList>
#include <QPainterPath>

#include <functional>
#include <vector>

#include "import/svg/svgcaptureengine.h"

// Applies the clip regions that the capture marked (SvgRewriter wraps each
// clipped element in them): every outline drawn between a region's start and
// end keeps only what lies inside the area of the region's shapes (their
// union, each filled non-zero); nested regions all apply. A closed outline
// becomes the outline of its area inside, an open one keeps its pieces
// inside; sub-paths wholly inside stay as they are. The markers and region
// shapes leave the list. kinds has one entry a path.
void applyClipRegions(QList<QPainterPath>& paths, const std::vector<SvgCaptureEngine::Kind>& kinds);

// Each sub-path of path on its own, and whether it ends where it starts.
void forEachSubpath(const QPainterPath& path, const std::function<void(const QPainterPath&, bool)>& take);
