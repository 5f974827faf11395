// The content frame factories of the program (see uCatalogFrames.h).
#include "app/uCatalogFrames.h"

TCatalogFrameFactories &CatalogFrameFactories()
{
    static TCatalogFrameFactories Factories;
    return Factories;
}

void InstallCatalogFrames()
{
    // Each frame module adds its creation function here as it joins the program, for example
    // CatalogFrameFactories().Cart = [](QWidget *Parent, int) { return CreateFrameCart(Parent); };
    CatalogFrameFactories() = TCatalogFrameFactories();
}
