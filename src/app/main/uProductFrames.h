// The factories of the catalog page's frames around the focused product: its pictures, description and attributes,
// the current stock and the banners.
#pragma once

struct TCatalogFrameFactories;

// Sets those factories in F (part of InstallCatalogFrames).
void InstallProductFrames(TCatalogFrameFactories &F);
