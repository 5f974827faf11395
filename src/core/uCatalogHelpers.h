// Catalog query helpers: the full-text table "products_fts5", option counts, a product's number and pictures, and
// the product count of a catalog variant.
#pragma once

#include <QString>
#include <QStringList>

// Creates and fills "products_fts5" from the text attribute columns when the catalog has no such table. The table
// is built on one connection in one transaction: a failed build leaves no table behind and raises EDatabaseError.
void BuildFullTextIndex();
// The same on another catalog database file (a catalog being installed).
void BuildFullTextIndex(const QString &CatalogFile);
// The text attribute columns the full-text table is made of: the names that attrsetup lists and that are columns
// of "products", in attrsetup order, each once.
QStringList FullTextColumns();
// True when the catalog holds the full-text table "products_fts5".
bool HasFullTextTable();
// The words of a full-text search text: the trimmed text cut at each of the separators
// ~ } | { ` _ ] \ [ @ ? > = < ; : / . - , + * ) ( & % $ # " ! and the blank; empty words are dropped.
QStringList FullTextSearchWords(const QString &SearchText);
// The full-text expression for a search text: each of its words (each once) as a quoted prefix ("word"*), joined
// by " AND "; empty when the text holds no word.
QString FullTextSearchExpression(const QString &SearchText);

int CountOptions(int ProductId);
int CountOptionValues(int ProductId);
bool GetProductNumberAndImages(int ProductId, QString &Number, QString &Images);
void GetProductImages(int ProductId, QString &Images);
// Products linked to a category of the variant; every product for VariantId -1.
int CountProductsOfVariant(int VariantId);
