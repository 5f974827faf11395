// Standard file dialogs for report expressions.
#include "extensions/reportdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Reads the parts in pairs of description and masks; a last description without masks is dropped,
// so "A|*.a|B" gives "A (*.a)".
QString TReportFileDialogs::DialogFilter(const QString &Filter)
{
    const QStringList parts = Filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // In a Qt filter *.* matches just names with a dot in them, so it becomes *.
        for (QString &mask : masks)
            mask = mask.trimmed() == u"*.*" ? QStringLiteral("*") : mask.trimmed();
        filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), masks.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

// FileName goes in as the suggested name and comes out as the chosen one; it is left unchanged
// when the dialog is cancelled.
bool TReportFileDialogs::Run(bool Save, const QString &Title, const QString &Filter, const QString &InitialDir,
                             const QString &DefaultExt, QString &FileName)
{
    QFileDialog dialog(FParent, Title);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!Filter.isEmpty())
        dialog.setNameFilter(DialogFilter(Filter));
    // The suffix is passed without its leading dot: ".txt" becomes "txt".
    dialog.setDefaultSuffix(QString(DefaultExt).remove(0, DefaultExt.startsWith(u'.') ? 1 : 0));
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    // Set after the directory, so that a full path in FileName wins over InitialDir.
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Qt returns paths with forward slashes; on Windows this turns them into backslashes.
    FileName = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return true;
}

bool TReportFileDialogs::OpenFile(const QString &Title, const QString &Filter, const QString &InitialDir,
                                  const QString &DefaultExt, QString &FileName)
{
    return Run(false, Title, Filter, InitialDir, DefaultExt, FileName);
}

bool TReportFileDialogs::SaveFile(const QString &Title, const QString &Filter, const QString &InitialDir,
                                  const QString &DefaultExt, QString &FileName)
{
    return Run(true, Title, Filter, InitialDir, DefaultExt, FileName);
}
