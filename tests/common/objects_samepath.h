#pragma once

#include <QList>
#include <QPainterPath>

// Element for element, bit for bit, with the fill rule (QPainterPath's == is
// fuzzy).
bool sameElements(const QPainterPath& a, const QPainterPath& b);
bool sameElements(const QList<QPainterPath>& a, const QList<QPainterPath>& b);
