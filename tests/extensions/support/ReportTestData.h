// Report test helpers: memory data sets filled from a table, and the poppler tools that read PDF files back.
#pragma once

#include "extensions/reportdata.h"
#include "extensions/reportexpr.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A data set with the given fields; each field's kind follows its value in the first row.
inline std::unique_ptr<TReportMemoryDataSet> MakeDataSet(const QString &Name, const QStringList &Fields,
                                                         const std::vector<std::vector<QVariant>> &Rows)
{
    auto dataSet = std::make_unique<TReportMemoryDataSet>(Name);
    std::vector<TReportMemoryDataSet::TField> fields;
    for (int i = 0; i < Fields.size(); ++i) {
        TTemplateFieldKind kind = TTemplateFieldKind::Text;
        if (!Rows.empty() && i < int(Rows.front().size())) {
            const int type = Rows.front()[i].typeId();
            if (type == QMetaType::Int || type == QMetaType::LongLong)
                kind = TTemplateFieldKind::Integer;
            else if (type == QMetaType::Double)
                kind = TTemplateFieldKind::Float;
        }
        fields.push_back({Fields[i], kind});
    }
    dataSet->SetFields(fields);
    for (const auto &row : Rows)
        dataSet->AppendRow(row);
    return dataSet;
}

// Runs a poppler tool (pdftotext, pdfinfo …) and returns what it printed; empty when it failed.
inline QString RunPdfTool(const QString &Tool, const QStringList &Arguments)
{
    QProcess process;
    process.start(Tool, Arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// With CATALOG_SCREENSHOTS naming a folder, the pages of a PDF file are kept there as Name-N.png for a person to
// look at; without it nothing is written.
inline void KeepPdfForLook(const QString &Pdf, const QString &Name)
{
    const QString folder = qEnvironmentVariable("CATALOG_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    RunPdfTool(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), Pdf, QDir(folder).filePath(Name)});
}

// The message of the report error Action raises; empty when it raises none.
template <class TAction> QString ReportFailure(TAction &&Action)
{
    try {
        Action();
    } catch (const EReportError &error) {
        return error.Message();
    }
    return QString();
}
