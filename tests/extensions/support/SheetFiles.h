// Spreadsheet files for tests: zip packages built in memory, minimal .xlsx workbooks around a sheet's XML, and the
// committed fixture files made by other programs.
#pragma once

#include "TestFiles.h"
#include "TestPrint.h"

#include <QByteArray>
#include <QString>
#include <ostream>
#include <utility>
#include <vector>
#include <zip.h>

using TZipParts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip archive of the parts (deflated) to FileName; false when it cannot be written.
inline bool WriteZip(const QString &FileName, const TZipParts &Parts)
{
    int Error = 0;
    zip_t *Zip = zip_open(FileName.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Zip)
        return false;
    for (const auto &[Name, Data] : Parts) {
        // libzip reads the buffer at zip_close, so each part's bytes live until then.
        void *Copy = malloc(size_t(qMax<qsizetype>(Data.size(), 1)));
        memcpy(Copy, Data.constData(), size_t(Data.size()));
        zip_source_t *Source = zip_source_buffer(Zip, Copy, zip_uint64_t(Data.size()), 1);
        if (!Source || zip_file_add(Zip, Name.toUtf8().constData(), Source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(Source);
            zip_discard(Zip);
            return false;
        }
    }
    return zip_close(Zip) == 0;
}

inline QByteArray SheetXml(const QByteArray &SheetData, const QByteArray &After = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           SheetData + "</sheetData>" + After + "</worksheet>";
}

// The parts of a one-sheet workbook: the package and workbook relations, the workbook, the sheet and, when given,
// shared strings and styles.
inline TZipParts XlsxParts(const QByteArray &Sheet, const QByteArray &SharedStrings = QByteArray(),
                           const QByteArray &Styles = QByteArray(), const QByteArray &WorkbookPr = QByteArray())
{
    const QByteArray Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    TZipParts Parts = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" +
                            Rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"" +
                                Rel + "\">" + WorkbookPr +
                                "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             Rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + Rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + Rel +
             "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", Sheet},
    };
    if (!SharedStrings.isEmpty())
        Parts.push_back(
            {"xl/sharedStrings.xml",
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + SharedStrings + "</sst>"});
    if (!Styles.isEmpty())
        Parts.push_back(
            {"xl/styles.xml", "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                  Styles + "</styleSheet>"});
    return Parts;
}

// A fixture file under tests/extensions/fixtures (made by make_sheet_fixtures.py).
inline QString SheetFixture(const QString &Name)
{
    return QStringLiteral(CATALOG_SOURCE_DIR "/tests/extensions/fixtures/") + Name;
}
