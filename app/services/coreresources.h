#pragma once

// Registers the core's compiled-in pictures (":/images/common/...",
// ":/images/edit/..."). The resources live in a static library, where the
// linker drops them unless something refers to them; every class that shows
// them calls this first. Safe to call any number of times.
void initCoreResources();
