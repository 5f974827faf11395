// The plug-ins' spreadsheet objects over the program's spreadsheet adapter.
#include "extensions/PluginSheets.h"

#include "core/uAppEnv.h"
#include "extensions/PluginText.h"

using namespace PluginAPI;

namespace PluginManager
{

TXLSReadWrite::TXLSReadWrite(TXLSReadWriteProvider *Provider, TSpreadSheetRW Sheet)
    : TPluginInterfaceObject(IID_IXLSReadWrite), FProvider(Provider), FSheet(std::move(Sheet))
{
}

// Both read methods come through here, so LastCol and LastRow name the cell touched last, by
// reading or by writing. The position is noted before the adapter is asked, and the arguments
// change places: column 2, row 5 becomes GetCellText(5, 2).
QString TXLSReadWrite::CellText(int32_t Col, int32_t Row)
{
    FLastCol = Col;
    FLastRow = Row;
    return FSheet.GetCellText(Row, Col);
}

void TXLSReadWrite::GetCellText(BSTR *Result, int32_t Col, int32_t Row)
{
    SetOleResult(Result, CellText(Col, Row));
}

// Reads the cell's text and converts it, so it moves the last position just as GetCellText does.
double TXLSReadWrite::GetCellFloat(int32_t Col, int32_t Row)
{
    return StrToFloatAny(CellText(Col, Row).trimmed());
}

void TXLSReadWrite::SetCellText(int32_t Col, int32_t Row, BSTR Text)
{
    FLastCol = Col;
    FLastRow = Row;
    FSheet.SetCellText(Row, Col, OleToString(Text));
}

void TXLSReadWrite::Open(BSTR FileName)
{
    FSheet.Open(OleToString(FileName));
}

void TXLSReadWrite::SaveToFile(BSTR FileName)
{
    FSheet.SaveToFile(OleToString(FileName));
}

// ---------------------------------------------------------------------------------------------------------------

TXLSReadWriteProvider::TXLSReadWriteProvider(TPluginManager *Manager, IPlugin *Plugin)
    : TServiceProvider(Manager, Plugin, IID_IXLSReadWriteProvider)
{
}

// FSheets owns the new object and the plug-in only borrows the interface; the object lives until
// ReleaseObject or ReleaseObjects frees it.
void TXLSReadWriteProvider::CreateReader(IXLSReadWrite **Result)
{
    *Result = FSheets.Add(std::make_unique<TXLSReadWrite>(this, TSpreadSheetRW::CreateReader()))->Interface();
}

void TXLSReadWriteProvider::CreateWriter(IXLSReadWrite **Result)
{
    *Result = FSheets.Add(std::make_unique<TXLSReadWrite>(this, TSpreadSheetRW::CreateWriter()))->Interface();
}

void TXLSReadWriteProvider::ReleaseObject(IXLSReadWrite **Place)
{
    // The sheet is freed through the provider that made it, since that provider's list is its
    // owner.
    TXLSReadWrite *sheet = TakeHostObject<TXLSReadWrite>(Place);
    sheet->Provider()->FreeSheet(sheet);
}

} // namespace PluginManager
