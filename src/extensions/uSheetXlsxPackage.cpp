// Reading the package structure of an .xlsx workbook: relations, workbook, shared strings and styles.
#include "extensions/uSheetXlsxPackage.h"

#include "platform/uExceptions.h"

#include <QDir>
#include <map>

namespace
{

// Follows the relations of an .xlsx package to the parts needed for one worksheet and loads its
// two look-up tables. ReadWorkbook goes from the package's root relations to the workbook part,
// then through the workbook's own relations to the paths of the sheet, the shared strings and the
// styles. ReadSharedStrings and ReadCellFormats take those paths and return vectors in which
// position matters, since cells refer to the entries by index. An empty path or an absent part
// gives an empty table, not an error.
struct TRelation {
    QString Id, Type, Target;
};

// The package path of a relation's target, relative to the folder of the part that names it; empty for targets
// outside the package.
QString PartPath(const QString &BaseFolder, const QString &Target)
{
    // A leading slash means the package root, anything else is relative to the folder: from "xl",
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../docProps/app.xml" gives
    // "docProps/app.xml".
    const QString Joined = Target.startsWith(QLatin1Char('/')) ? Target : BaseFolder + QLatin1Char('/') + Target;
    QString Clean = QDir::cleanPath(Joined);
    // Joining with an empty base folder puts a slash in front, while entry names in the package
    // carry none.
    while (Clean.startsWith(QLatin1Char('/')))
        Clean.remove(0, 1);
    return Clean.startsWith(QLatin1String("..")) ? QString() : Clean;
}

QString FolderOf(const QString &Part)
{
    const qsizetype Slash = Part.lastIndexOf(QLatin1Char('/'));
    return Slash < 0 ? QString() : Part.left(Slash);
}

// The relations part of Part: "xl/workbook.xml" → "xl/_rels/workbook.xml.rels".
QString RelationsPart(const QString &Part)
{
    const QString Folder = FolderOf(Part);
    const QString Name = Part.mid(Folder.isEmpty() ? 0 : Folder.size() + 1);
    // An empty Part gives "_rels/.rels", the relations of the package itself; ReadWorkbook starts
    // from there.
    return (Folder.isEmpty() ? QString() : Folder + QLatin1Char('/')) + QStringLiteral("_rels/") + Name +
           QStringLiteral(".rels");
}

bool IsRelationType(const QString &Type, QLatin1StringView Kind)
{
    // Only the last segment of the type URI is compared, because the transitional and strict
    // variants of the format differ in the part before it. The added slash keeps Kind from
    // matching the tail of a longer word.
    return Type.endsWith(QLatin1Char('/') + QString(Kind));
}

std::vector<TRelation> ReadRelations(TSheetZip &Zip, const QString &Part)
{
    std::vector<TRelation> Result;
    TPartXml Rels(Zip, RelationsPart(Part));
    if (!Rels.Exists())
        return Result;
    const QString Folder = FolderOf(Part);
    while (Rels.Next()) {
        if (!Rels.IsStart(QLatin1StringView("Relationship")))
            continue;
        const QXmlStreamAttributes A = Rels.Xml.attributes();
        // An external target is an outside resource, so it is dropped before its address could be
        // taken for a package path.
        if (A.value(QLatin1StringView("TargetMode")) == QLatin1StringView("External"))
            continue;
        Result.push_back({A.value(QLatin1StringView("Id")).toString(), A.value(QLatin1StringView("Type")).toString(),
                          PartPath(Folder, A.value(QLatin1StringView("Target")).toString())});
    }
    return Result;
}

QString RelationTarget(const std::vector<TRelation> &Relations, QLatin1StringView Kind)
{
    // The first relation of the kind wins. An empty result means that there is none, or that its
    // target lies outside the package.
    for (const TRelation &R : Relations)
        if (IsRelationType(R.Type, Kind))
            return R.Target;
    return QString();
}

// Raises for zip packages that are no .xlsx workbook, naming what they are when that is clear.
[[noreturn]] void RaiseNotWorkbook(TSheetZip &Zip)
{
    const QString Title = SheetFileTitle(Zip.FileName());
    if (Zip.Has(QStringLiteral("mimetype")) && Zip.Has(QStringLiteral("content.xml")))
        throw EFormatError(QStringLiteral("Файл %1 — таблица OpenDocument (.ods), её формат не поддерживается. "
                                          "Сохраните файл как .xlsx, .xls или .csv.")
                               .arg(Title));
    if (Zip.Has(QStringLiteral("xl/workbook.bin")))
        throw EFormatError(QStringLiteral("Файл %1 — двоичная книга Excel (.xlsb), её формат не поддерживается. "
                                          "Сохраните файл как .xlsx, .xls или .csv.")
                               .arg(Title));
    throw EFormatError(
        QStringLiteral("Файл %1 — архив ZIP, но не книга Excel. Выберите файл .xlsx, .xls или .csv.").arg(Title));
}

} // namespace

TWorkbookInfo ReadWorkbook(TSheetZip &Zip)
{
    QString WorkbookPart = RelationTarget(ReadRelations(Zip, QString()), QLatin1StringView("officeDocument"));
    // The usual location is tried when the root relations are missing, name no workbook or point
    // to a part the package lacks. Only if that fails too is the package reported as no workbook.
    if (WorkbookPart.isEmpty() || !Zip.Has(WorkbookPart))
        WorkbookPart = QStringLiteral("xl/workbook.xml");
    TPartXml Workbook(Zip, WorkbookPart);
    if (!Workbook.Exists())
        RaiseNotWorkbook(Zip);

    const std::vector<TRelation> Relations = ReadRelations(Zip, WorkbookPart);
    TWorkbookInfo Info;
    Info.SharedStringsPart = RelationTarget(Relations, QLatin1StringView("sharedStrings"));
    Info.StylesPart = RelationTarget(Relations, QLatin1StringView("styles"));
    while (Workbook.Next()) {
        if (Workbook.IsStart(QLatin1StringView("workbookPr"))) {
            const QStringView Value = Workbook.Xml.attributes().value(QLatin1StringView("date1904"));
            // The attribute is an XML boolean with two spellings of true; when it is absent the
            // 1900 date system stays in force.
            Info.Date1904 = Value == QLatin1StringView("1") || Value == QLatin1StringView("true");
        } else if (Workbook.IsStart(QLatin1StringView("sheet")) && Info.SheetPart.isEmpty()) {
            // The relation id is the attribute "id" of the relationships namespace, whatever its prefix.
            QString Id;
            for (const QXmlStreamAttribute &A : Workbook.Xml.attributes())
                if (A.name() == QLatin1StringView("id") && !A.namespaceUri().isEmpty())
                    Id = A.value().toString();
            // A sheet entry counts only if its relation is of the worksheet kind, so a chart sheet
            // standing first is passed over: SheetPart stays empty and the next entry gets its
            // turn.
            for (const TRelation &R : Relations)
                if (R.Id == Id && IsRelationType(R.Type, QLatin1StringView("worksheet"))) {
                    Info.SheetPart = R.Target;
                    Info.SheetName = Workbook.Xml.attributes().value(QLatin1StringView("name")).toString();
                }
        }
    }
    return Info;
}

std::vector<QString> ReadSharedStrings(TSheetZip &Zip, const QString &Part, const TSheetLimits &Limits)
{
    std::vector<QString> Strings;
    if (Part.isEmpty())
        return Strings;
    TPartXml Xml(Zip, Part);
    if (!Xml.Exists())
        return Strings;
    while (Xml.Next()) {
        if (!Xml.IsStart(QLatin1StringView("si")))
            continue;
        // Tested before the item is parsed: a table of exactly MaxCells strings passes, and one
        // more raises.
        if (qint64(Strings.size()) >= Limits.MaxCells)
            RaiseSheetTooManyCells(Zip.FileName(), Limits);
        // Empty items are stored too, because skipping one would shift the index of each string
        // after it.
        Strings.push_back(Xml.RichText(QLatin1StringView("si"), Limits));
    }
    return Strings;
}

std::vector<TNumberFormat> ReadCellFormats(TSheetZip &Zip, const QString &Part)
{
    std::vector<TNumberFormat> Formats;
    if (Part.isEmpty())
        return Formats;
    TPartXml Xml(Zip, Part);
    if (!Xml.Exists())
        return Formats;
    std::map<int, QString> Codes;
    // Elements named "xf" also occur under cellStyleXfs. A cell's style number counts only those
    // inside cellXfs, so the flag keeps the others out of the list.
    bool InCellFormats = false;
    while (Xml.Next()) {
        if (Xml.IsStart(QLatin1StringView("numFmt"))) {
            const QXmlStreamAttributes A = Xml.Xml.attributes();
            // One pass is enough because the styles schema places the numFmts list ahead of
            // cellXfs, so the custom codes are known when the cell formats refer to them.
            Codes[A.value(QLatin1StringView("numFmtId")).toInt()] = A.value(QLatin1StringView("formatCode")).toString();
        } else if (Xml.IsStart(QLatin1StringView("cellXfs"))) {
            InCellFormats = true;
        } else if (Xml.IsEnd(QLatin1StringView("cellXfs"))) {
            InCellFormats = false;
        } else if (InCellFormats && Xml.IsStart(QLatin1StringView("xf"))) {
            const int Id = Xml.Xml.attributes().value(QLatin1StringView("numFmtId")).toInt();
            const auto Code = Codes.find(Id);
            // Built-in formats usually have no code in the file and are passed with an empty view,
            // leaving the id to decide. Each xf adds exactly one entry, which keeps positions
            // equal to style numbers.
            Formats.push_back(NumberFormatOf(Id, Code == Codes.end() ? QStringView() : QStringView(Code->second)));
        }
    }
    return Formats;
}
