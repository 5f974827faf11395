// PDF export of prepared reports: written through a temporary file that replaces the target only when complete,
// with the document's title, author and subject in the file's document information.
#pragma once

#include <QString>

class TPreparedReport;

struct TPdfDocumentInfo {
    QString Title = QStringLiteral("Заказ");
    QString Author = QStringLiteral("velmora");
    QString Subject = QStringLiteral("velmora PDF export");
    QString Creator = QStringLiteral("velmora");
};

// Writes every page of Report into FileName (PDF 1.6). Raises EFileError «Не удалось записать файл «…»: …» when the
// file cannot be written; the old file, if any, then stays as it was and no partial file is left.
void WriteReportPdf(TPreparedReport &Report, const QString &FileName, const TPdfDocumentInfo &Info = {});
