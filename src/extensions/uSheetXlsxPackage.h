// The parts of an .xlsx package that lead to its first worksheet (relations, the workbook with its sheet list and
// date system, shared strings, cell number formats) and the XML reading that every part shares.
#pragma once

#include "extensions/uSheetCellText.h"
#include "extensions/uSheetData.h"
#include "extensions/uSheetZip.h"

#include <QXmlStreamReader>
#include <memory>
#include <vector>

// One XML part as a stream of start and end elements; DTDs (never part of a workbook) and XML errors raise.
class TPartXml
{
public:
    TPartXml(TSheetZip &Zip, const QString &Part) : FZip(Zip), FPart(Part), FDevice(Zip.OpenPart(Part))
    {
        if (FDevice)
            Xml.setDevice(FDevice.get());
    }

    bool Exists() const { return FDevice != nullptr; }

    // The next start or end element; false at the end of the part.
    bool Next()
    {
        while (!Xml.atEnd()) {
            switch (Xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::DTD:
                RaiseSheetDamaged(FZip.FileName(), FPart + QStringLiteral(": объявление DTD"));
            default:
                break;
            }
        }
        Check();
        return false;
    }
    bool IsStart(QLatin1StringView Name) const { return Xml.isStartElement() && Xml.name() == Name; }
    bool IsEnd(QLatin1StringView Name) const { return Xml.isEndElement() && Xml.name() == Name; }

    // The element's text; the reader then stands on its end.
    QString Text()
    {
        const QString Result = Xml.readElementText(QXmlStreamReader::IncludeChildElements);
        Check();
        return Result;
    }
    void Skip()
    {
        Xml.skipCurrentElement();
        Check();
    }
    // Text of a string item (<si>, <is>): its <t> elements, without phonetic runs; ends on the item's end. Raises
    // when it is longer than a cell may be; its memory counts against the package's bound.
    QString RichText(QLatin1StringView Item, const TSheetLimits &Limits)
    {
        // An escaped character ("_x000D_") is written with seven: the text as written is bounded by that much more.
        const qint64 MaxWritten = 7 * Limits.MaxCellChars;
        QString Result;
        while (Next() && !IsEnd(Item)) {
            if (IsStart(QLatin1StringView("t"))) {
                Result += Text();
                if (Result.size() > MaxWritten)
                    RaiseSheetCellTooLong(FZip.FileName(), Limits);
            } else if (IsStart(QLatin1StringView("rPh"))) {
                Skip();
            }
        }
        Result = UnescapeSheetXmlText(Result);
        if (Result.size() > Limits.MaxCellChars)
            RaiseSheetCellTooLong(FZip.FileName(), Limits);
        FZip.CountText(Result);
        return Result;
    }
    // Raises when the stream or the XML failed.
    void Check()
    {
        if (!Xml.hasError())
            return;
        FZip.CheckStream(*FDevice);
        RaiseSheetDamaged(FZip.FileName(),
                          QStringLiteral("%1, строка %2: %3").arg(FPart).arg(Xml.lineNumber()).arg(Xml.errorString()));
    }
    const QString &Part() const { return FPart; }

    QXmlStreamReader Xml;

private:
    TSheetZip &FZip;
    QString FPart;
    std::unique_ptr<QIODevice> FDevice;
};

struct TWorkbookInfo {
    QString SheetName;
    QString SheetPart; // empty when the workbook has no worksheet
    QString SharedStringsPart;
    QString StylesPart;
    bool Date1904 = false;
};

// The workbook's first worksheet and the parts it needs; raises EFormatError for zip packages that are no .xlsx
// workbook, naming what they are when that is clear.
TWorkbookInfo ReadWorkbook(TSheetZip &Zip);
// The shared string table (empty when the package has none).
std::vector<QString> ReadSharedStrings(TSheetZip &Zip, const QString &Part, const TSheetLimits &Limits);
// The number format of each cell style: a cell's "s" attribute indexes this list.
std::vector<TNumberFormat> ReadCellFormats(TSheetZip &Zip, const QString &Part);
