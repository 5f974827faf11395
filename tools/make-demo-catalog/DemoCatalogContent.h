// Content of the demo catalog: the category tree, manufacturers and the products made from them, all deterministic.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TDemoCategory {
    int Id;
    int Parent; // 0 for top level
    int Level;  // 1 for top level
    int Order;  // depth-first position
    QString Name;
    int DirType;     // 0 normal, 1 pure directory, 2 section not added to its parents
    int ViewId;      // grid view of the category's product list, -1 none
    int LeafIndex;   // index into the leaf specifications, -1 when no products are generated for it
    int TopIndex;    // index of its top-level branch
    bool InVariant1; // part of the restricted catalog variant 1
};

struct TDemoProduct {
    int Id;
    QString Number;
    QString Name;
    int ManufacturerId;
    int CategoryId;
    bool IsNew; // also listed in the "Новинки" section
    double Price;
    double Price2;
    double Price3;
    int State;
    int State2;
    int State3;
    QString Pack;
    QString Material;
    QString Country;
    QString Comment;
    QString ColorCodes; // codes of attribute "Цвет", ";"-separated
    QString Weight;
    QString Url;
    QString Pricing;
    QString Description;
    int KindIndex; // decides the picture's shape
    int TopIndex;  // decides the picture's colour
    int LeafCount; // products of the same leaf follow each other with this stride
};

// The category tree in depth-first order.
const std::vector<TDemoCategory> &DemoCategories();
// Manufacturer names; manufacturer id = index + 1.
const QStringList &DemoManufacturers();
// Number of leaf categories that hold generated products.
int DemoLeafCount();
// Id of the "Новинки" section.
int DemoNewSectionId();
// Product Id (1 and above) of the generated catalog.
TDemoProduct MakeDemoProduct(int Id);
// The attribute list text of a product's description row.
QString DemoAttrList(const TDemoProduct &Product);
// Whether a leaf holds products with options: 1 simple options (sizes), 2 combinations (colour and size), else 0.
int DemoLeafOptionMode(int LeafIndex);
