// The updater's window: one line of text and an idle progress bar; five seconds after it is shown it runs the swap
// and the restart, reports a failure once and closes.
#pragma once

#include "updater/uFreshen.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class TsHtmlLabel;

class TfMain : public QDialog
{
    Q_OBJECT

public:
    // Folder: the updater's own folder; RestartName: the "--restart=" value when given; Arguments: every argument
    // the updater received, passed on to the restarted program.
    TfMain(const QString &Folder, std::optional<QString> RestartName, const QStringList &Arguments,
           QWidget *Parent = nullptr);

    // Shows the one failure message; the default is a warning box. Tests replace it.
    std::function<void(const QString &Message)> ReportFailure;
    // Starts the restarted program; the default starts it detached.
    TStartProgram StartProgram;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void StartTimerTimer();

    QString FFolder;
    std::optional<QString> FRestartName;
    QStringList FArguments;
    QLabel *Image1;
    TsHtmlLabel *ProgressTitle;
    QProgressBar *ProgressBar;
    QTimer *StartTimer;
};
