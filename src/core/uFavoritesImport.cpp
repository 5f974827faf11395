// Import of product numbers into the favourites (see uFavoritesImport.h).
#include "core/uFavoritesImport.h"

#include "core/uAppEnv.h"
#include "core/uCSV.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"

namespace
{

// Walks the first column of the file row by row, looks each number up in the catalog with one
// reused query and adds the products found to the favourites. An unknown number does not stop the
// import; it reaches the caller as a message through the progress callback.
const TResourceString sMissingNumber("ufavoritesimport.smissingnumber",
                                     "Ошибка (%1): Отсутствует позиция с номером: %2");

} // namespace

int ImportFavoritesFile(const QString &FileName, const TFavoritesImportProgress &OnProgress)
{
    TCSVReader Reader;
    Reader.SetDelimiter(QLatin1Char(';'));
    Reader.LoadFromFile(FileName);
    const int Count = Reader.RowCount();
    auto Query = NewCatalogQuery();
    Query->SetSQL(QStringLiteral("select _id from products where fnumber=? limit 1"));
    int Loaded = 0;
    int EmptyRun = 0;
    for (int Line = FavoritesImportFirstLine; Line < Count; ++Line) {
        const QString Number = Reader.GetValue(0, Line).trimmed();
        QString Message;
        if (Number.isEmpty()) {
            // With a limit of 5, the fifth empty row in a row still goes on; the sixth ends the
            // loop without a progress call.
            if (++EmptyRun > FavoritesImportMaxEmptyRun)
                break;
        } else {
            EmptyRun = 0;
            Query->BindString(0, Number);
            if (Query->Eof()) {
                Message = sMissingNumber.Text().arg(Line + 1).arg(Number);
            } else {
                AddFavorite(Query->AsInteger(0));
                // Counts rows, not distinct products: a known number listed twice adds 2.
                ++Loaded;
            }
        }
        if (OnProgress)
            OnProgress(Line, Count, Message);
    }
    return Loaded;
}
