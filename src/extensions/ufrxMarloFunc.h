// The report function group "Специализированные": amounts, numbers and dates in Russian words, line-break stripping,
// product picture paths, file existence and the file dialogs, with one call handler for all of them.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

// The integer in Russian words, every word followed by one blank, not capitalised ("Ноль " for 0); the absolute
// value is spelled. Raises EConvertError beyond 999 квадриллионов.
QString IntegerToWords(qint64 Value);
// The amount in words with roubles and kopecks: «Двенадцать рублей 01 копейка». Kopecks that round up to 100 carry
// into the roubles; a negative amount spells its absolute value.
QString CurrencyToText(double Value);
// The integer part in words, capitalised and trimmed: «Сто тринадцать» for 113.9.
QString NumberToText(double Value);
// «5 марта 2020 г.»; empty for an invalid date.
QString DateToText(const QDate &Value);
// Characters 8, 9, 10, 12 and 13 become one blank each; every other character below 32 is removed.
QString StripStr(const QString &Text);
// The full file name of picture Index (from 1) of a picture list, missing files counted; empty when the list is
// blank or shorter. Names that would leave the picture folder are not part of the list.
QString GetProdPictureNameByIndex(const QString &Pictures, int Index, const QString &PictureFolder);

// The file dialogs that report expressions may open; the window layer supplies them.
class TReportDialogs
{
public:
    virtual ~TReportDialogs() = default;
    // Filter is written "Описание|*.ext|…"; FileName holds the start name and receives the chosen file. True when
    // the user confirmed.
    virtual bool OpenFile(const QString &Title, const QString &Filter, const QString &InitialDir,
                          const QString &DefaultExt, QString &FileName) = 0;
    virtual bool SaveFile(const QString &Title, const QString &Filter, const QString &InitialDir,
                          const QString &DefaultExt, QString &FileName) = 0;
};

// One registered function: its name, declaration, group and description as the template editor lists them.
struct TReportFunctionInfo {
    QString Name;
    QString Declaration;
    QString Category;
    QString Description;
    int ParamCount = 0;
    // Index of the parameter that receives a result (the dialogs' FileName), -1 when none.
    int VarParam = -1;
};

class TFunctions
{
public:
    // The sixteen functions in their registration order.
    static const std::vector<TReportFunctionInfo> &Functions();
    // The function of that name (any letter case), or nullptr.
    static const TReportFunctionInfo *Find(const QString &Name);

    // Runs the function MethodName (any letter case) with Params; the result starts as the integer 0, which is
    // also what the declared-only functions give. A dialog function writes the chosen file into its FileName
    // parameter. Program start and the user settings do nothing here: templates never start programs or touch
    // files. Bad arguments raise EConvertError.
    QVariant CallMethod(const QString &MethodName, QVariantList &Params) const;

    // Folder of the product pictures (GetProdPictureNameByIndex).
    QString PictureFolder;
    // The file dialogs; without them the dialog functions give false.
    TReportDialogs *Dialogs = nullptr;
};
