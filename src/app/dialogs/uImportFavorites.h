// The favourites import window: a CSV or TXT file of product numbers added to the favourites, with progress.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QProgressBar;
class TEditButtonEx;

class TfImportFavorites : public QDialog
{
    Q_OBJECT

public:
    explicit TfImportFavorites(QWidget *Parent = nullptr);

    TEditButtonEx *eFileName;
    QLabel *aStatus;
    QProgressBar *gProgress;
    QAction *aImport;
    QAction *aClose;

    // Runs the import of the chosen file (the "Выполнить" command).
    void Import();
    bool Running() const { return FRunning; }

public slots:
    // The window does not close while the import runs.
    void reject() override;

private:
    void UpdateActions();
    void ChooseFile();

    bool FRunning = false;
};

// Shows the favourites import window modally.
void ShowImportFavorites();
