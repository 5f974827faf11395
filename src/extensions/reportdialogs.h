// The file dialogs report expressions may open (OpenDialogExecute, SaveDialogExecute), as standard file dialogs.
#pragma once

#include "extensions/ufrxMarloFunc.h"

#include <QPointer>
#include <QWidget>

class TReportFileDialogs : public TReportDialogs
{
public:
    explicit TReportFileDialogs(QWidget *Parent = nullptr) : FParent(Parent) {}

    bool OpenFile(const QString &Title, const QString &Filter, const QString &InitialDir, const QString &DefaultExt,
                  QString &FileName) override;
    bool SaveFile(const QString &Title, const QString &Filter, const QString &InitialDir, const QString &DefaultExt,
                  QString &FileName) override;

    // "Описание|*.txt;*.csv|Все|*.*" as a file dialog filter: "Описание (*.txt *.csv);;Все (*)".
    static QString DialogFilter(const QString &Filter);

private:
    bool Run(bool Save, const QString &Title, const QString &Filter, const QString &InitialDir,
             const QString &DefaultExt, QString &FileName);

    QPointer<QWidget> FParent;
};
