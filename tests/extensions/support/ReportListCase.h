// The fixture of the report window tests: a list of 200 products and a template that prints them, one a line, with
// the page number under each page.
#pragma once

#include "extensions/reportengine.h"
#include "support/ReportTestData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString ListTemplate =
    QStringLiteral("<html><head><title>Список</title></head><body>\n"
                   "<!--#pagefooter--><p align=\"right\">Страница [Page] из [TotalPages]</p><!--#end-->\n"
                   "<table><!--#band qList--><tr><td>[Line#]</td><td>[qList.\"fname\"]</td></tr><!--#end--></table>\n"
                   "</body></html>\n");

class TReportListCase : public testing::Test
{
protected:
    TReportListCase()
    {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= 200; ++i)
            rows.push_back({QStringLiteral("Товар %1").arg(i)});
        FList = MakeDataSet(QStringLiteral("qList"), {QStringLiteral("fname")}, rows);
        FReport.AddDataSet(FList.get());
        FSettings = FFolder.filePath(QStringLiteral("reports.ini"));
    }

    std::unique_ptr<TPreparedReport> Prepared(const QString &Template = ListTemplate)
    {
        FReport.LoadFromText(Template, FFolder.filePath(QStringLiteral("list.fr3")));
        return FReport.Prepare();
    }

    QTemporaryDir FFolder;
    QString FSettings;
    TReport FReport;
    std::unique_ptr<TReportMemoryDataSet> FList;
};
