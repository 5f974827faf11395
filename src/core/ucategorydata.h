// The row object of a catalog category: the category tree's node data, the tree query's rows and the catalog
// report's category data set, with the product rows the product list keeps for the category.
#pragma once

#include "core/uVTGridDataList.h"

#include <QString>
#include <memory>

// Ids of the category tree's special nodes.
enum TCategorySpecialId : int {
    ciFavorites = -10,     // the favourites list
    ciGeneralList = -100,  // the general product list, or the search result in full-text search
    ciSelectionRoot = -200 // the root node of the selection mode ("Разделы каталога")
};

// Directory types of a category ("fdirtype").
enum TCategoryDirType : qint16 {
    cdtNormal = 0,
    cdtDirectory = 1,   // not counted itself: shows the sum of its sub-categories
    cdtNotInParents = 2 // counted, but its count is not added to its parents
};

// The row id is the category id.
class TCategoryDataClass : public TVTGridDataClass
{
public:
    using TVTGridDataClass::TVTGridDataClass;

    // Product rows of this category that the product list keeps, and the load key (stock column, view, prices) they
    // were read with: they are shown again only under the same key.
    TVTGridDataClassList &KeptRows() { return FKeptRows; }
    const QString &KeptRowsKey() const { return FKeptRowsKey; }
    void SetKeptRowsKey(const QString &Value) { FKeptRowsKey = Value; }
    // Frees the kept rows and forgets their key.
    void ClearKeptRows();

    qint16 DirType() const { return FDirType; }
    void SetDirType(qint16 Value) { FDirType = Value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value) { FName = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    int ProductCount() const { return FProductCount; }
    void SetProductCount(int Value) { FProductCount = Value; }
    // "," and the ids of the category and of every category below it (ids may repeat); empty for a category
    // without sub-categories.
    const QString &SubCategoryIds() const { return FSubCategoryIds; }
    void SetSubCategoryIds(const QString &Value) { FSubCategoryIds = Value; }
    // The grid view of the category's product list; -1 on the special nodes.
    int ViewId() const { return FViewId; }
    void SetViewId(int Value) { FViewId = Value; }

    // Expires when the row is freed: holders that do not own the row (the product list) check it before use.
    std::weak_ptr<const int> AliveToken() const { return FAlive; }

private:
    std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
    TVTGridDataClassList FKeptRows;
    QString FKeptRowsKey;
    qint16 FDirType = cdtNormal;
    QString FName;
    int FImageIndex = -1;
    int FProductCount = 0;
    QString FSubCategoryIds;
    int FViewId = -1;
};
