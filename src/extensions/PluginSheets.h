// The plug-ins' spreadsheets: the spreadsheet service of one plug-in and the spreadsheet objects it hands out, each
// over the program's spreadsheet adapter (columns first across the interface, rows first in the adapter).
#pragma once

#include "extensions/PluginObjects.h"
#include "extensions/PluginProvider.h"
#include "extensions/uSpreadSheetRW.h"

namespace PluginManager
{

class TXLSReadWriteProvider;

class TXLSReadWrite final : public TPluginInterfaceObject<PluginAPI::IXLSReadWrite>
{
public:
    TXLSReadWrite(TXLSReadWriteProvider *Provider, TSpreadSheetRW Sheet);

    TXLSReadWriteProvider *Provider() const { return FProvider; }

    int32_t Reserved1() override { return 0; }
    int32_t Reserved2(int32_t Value) override { return Value; }
    int32_t LastCol() override { return FLastCol; }
    int32_t LastRow() override { return FLastRow; }
    void GetCellText(PluginAPI::BSTR *Result, int32_t Col, int32_t Row) override;
    // The cell's text as a number ("," or "." as decimal separator; 0 when it is no number).
    double GetCellFloat(int32_t Col, int32_t Row) override;
    void SetCellText(int32_t Col, int32_t Row, PluginAPI::BSTR Text) override;
    void Open(PluginAPI::BSTR FileName) override;
    void SaveToFile(PluginAPI::BSTR FileName) override;
    int32_t RowCount() override { return FSheet.RowCount(); }
    int32_t MaxColumnIndex() override { return 255; }
    int32_t Reserved12() override { return 0; }

private:
    QString CellText(int32_t Col, int32_t Row);

    TXLSReadWriteProvider *FProvider;
    TSpreadSheetRW FSheet;
    int32_t FLastCol = 0;
    int32_t FLastRow = 0;
};

class TXLSReadWriteProvider final : public TServiceProvider<PluginAPI::IXLSReadWriteProvider>
{
public:
    TXLSReadWriteProvider(TPluginManager *Manager, IPlugin *Plugin);

    void CreateReader(PluginAPI::IXLSReadWrite **Result) override;
    void CreateWriter(PluginAPI::IXLSReadWrite **Result) override;
    void ReleaseObject(PluginAPI::IXLSReadWrite **Place) override;

    void ReleaseObjects() override { FSheets.Clear(); }
    void FreeSheet(TXLSReadWrite *Sheet) { FSheets.Free(Sheet); }

private:
    ~TXLSReadWriteProvider() override = default;

    TOwnedObjects<TXLSReadWrite> FSheets;
};

} // namespace PluginManager
