// TfFileDownload: the dialog that downloads one file attached to an order into the downloads folder with its
// progress, marks it fetched and may open it. Closing the dialog stops the download; a stopped or failed download
// leaves no file behind.
#pragma once

#include "core/uHttpRequest.h"

#include <QDialog>

class QAction;
class QPushButton;
class TsHtmlLabel;

class TfFileDownload : public QDialog
{
    Q_OBJECT

public:
    // Delay before the download starts, in ms.
    static constexpr int StartDelay = 500;
    // The dialog's width, and its height unless a failure's text needs more.
    static constexpr int DesignWidth = 380;
    static constexpr int DesignHeight = 130;

    explicit TfFileDownload(QWidget *Parent = nullptr);
    ~TfFileDownload() override;

    void SetFile(int FileId, int FileSyncId);
    bool Loaded() const { return FLoaded; }
    bool Downloading() const { return FRequest.Get() != nullptr; }
    const QString &LocalPath() const { return FLocalPath; }

    TsHtmlLabel *lStatus;
    QAction *aOpen, *aClose;
    QPushButton *bOpen, *bClose;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void StartDownload();
    void Report(int Status, qint64 Bytes, qint64 Expected);
    void ShowFailure();
    void FitHeight();
    void OpenFile();

    int FFileId = 0;
    int FFileSyncId = 0;
    QString FFileName;  // as the server named it
    QString FLocalPath; // where it is kept
    bool FLoaded = false;
    bool FStarted = false;
    THTTPFailureInfo FFailure; // why the last download failed
    TRequestThreadRef FRequest;
};

// Shows the dialog modally; true when the file was loaded.
bool ShowFileDownload(int FileId, int FileSyncId);
// Opens a downloaded order file with the desktop's program when its kind allows it; otherwise tells why.
void OpenOrderFile(const QString &Path);
