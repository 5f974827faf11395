// The order file download dialog (see uFileDownload.h).
#include "app/dialogs/uFileDownload.h"

#include "controls/htmlmarkup.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uOrderFiles.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "platform/uPlatform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace
{

const TResourceString sTitle("ufiledownload.stitle", "Загрузка файла");
const TResourceString sConnecting("ufiledownload.sconnecting", "Соединение с сервером ...");
const TResourceString sOpenFile("ufiledownload.sopenfile", "Открыть файл");
const TResourceString sClose("ufiledownload.sclose", "Закрыть");
const TResourceString sFailed("ufiledownload.sfailed", "Ошибка загрузки файла");
// Text() supplies a Qt pattern: arg() replaces %1 and leaves the last percent sign, so 25 reads
// "25%". The label shows it as HTML, so anything inserted into such a text must be escaped first,
// as Report does with the file name.
const TResourceString sProgress("ufiledownload.sprogress", "<b>Загрузка %1%</b>");
const TResourceString sDone("ufiledownload.sdone", "Файл %1 загружен.");
const TResourceString sNoProgram("ufiledownload.snoprogram", "Не найдена программа, которая открывает файл<br>");

} // namespace

// Builds the window in its waiting state. The buttons only trigger the two actions, so enabling or
// disabling is done on aOpen and reaches bOpen through the changed signal.
TfFileDownload::TfFileDownload(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fFileDownload"));
    setWindowTitle(sTitle.Text());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    lStatus = new TsHtmlLabel(this);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->SetWordWrap(true);
    lStatus->SetCaption(sConnecting.Text());

    aOpen = new QAction(sOpenFile.Text(), this);
    aOpen->setObjectName(QStringLiteral("aOpen"));
    aOpen->setEnabled(false);
    connect(aOpen, &QAction::triggered, this, &TfFileDownload::OpenFile);
    aClose = new QAction(sClose.Text(), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    connect(aClose, &QAction::triggered, this, &TfFileDownload::reject);

    bOpen = new QPushButton(aOpen->text(), this);
    bOpen->setEnabled(false);
    connect(bOpen, &QPushButton::clicked, aOpen, &QAction::trigger);
    connect(aOpen, &QAction::changed, bOpen, [this] { bOpen->setEnabled(aOpen->isEnabled()); });
    bClose = new QPushButton(aClose->text(), this);
    connect(bClose, &QPushButton::clicked, aClose, &QAction::trigger);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(bOpen);
    Buttons->addWidget(bClose);

    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(lStatus, 1);
    Layout->addLayout(Buttons);
    // The width is fixed; the height grows with a failure's text (ShowFailure).
    setFixedSize(DesignWidth, DesignHeight);
}

TfFileDownload::~TfFileDownload()
{
    // The request's callback captures this, so the request is cancelled before the members it
    // writes to are destroyed.
    FRequest.Cancel();
}

// Must be called before the dialog is shown, because the first show starts the download with these
// values. FileId finds the name and the local path, FileSyncId goes into the server address.
void TfFileDownload::SetFile(int FileId, int FileSyncId)
{
    FFileId = FileId;
    FFileSyncId = FileSyncId;
}

void TfFileDownload::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Qt can send a show event more than once, for instance after the window is restored; the flag
    // keeps it to one download per dialog.
    if (FStarted)
        return;
    FStarted = true;
    StartDownload();
}

void TfFileDownload::StartDownload()
{
    // The name is read first because both the request address and the final message use it.
    GetOrderFileName(FFileId, FFileName);
    FLocalPath = OrderFilePath(FFileId);
    // Without a local path or a downloads folder no request is made: the general failure text
    // stays and aOpen remains disabled.
    if (FLocalPath.isEmpty() || !QDir().mkpath(DownloadsDir)) {
        lStatus->SetCaption(sFailed.Text());
        return;
    }
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Request->SetURL(OrderFileURL(FFileSyncId, FFileName));
    Request->SetMaxBytes(OrderFileDownloadLimit());
    FRequest = THTTPDownloadFileThread::Create(
        std::move(Request),
        [this](THTTPRequestThread *, THTTPRequest *Done, int &Status, qint64 A, qint64 B) {
            // The failure is copied before Report runs, since Report drops the request reference
            // and ShowFailure reads FFailure.
            if (Status != THTTPDownloadFileThread::StatusProgress && Status != THTTPDownloadFileThread::StatusSuccess)
                FFailure = Done->Failure();
            Report(Status, A, B);
        },
        FLocalPath, StartDelay);
}

void TfFileDownload::ShowFailure()
{
    // Why, in the program's words, and the transport's own beneath; the dialog grows to show every line.
    QString Caption = QStringLiteral("<b>") + sFailed.Text() + QStringLiteral("</b>");
    const QString Reason = HTTPFailureReason(FFailure);
    if (!Reason.isEmpty())
        Caption += QStringLiteral("<br>") + HTMLEscape(Reason);
    if (!FFailure.Detail.trimmed().isEmpty())
        Caption += QStringLiteral("<br><font size=\"8px\" color=\"clgray\">") + HTMLEscape(FFailure.Detail.trimmed()) +
                   QStringLiteral("</font>");
    lStatus->SetCaption(Caption);
    FitHeight();
}

// The width is fixed, so a longer wrapped caption can only grow downwards. Activating the layout
// first makes it take in the new caption; the height does not go below DesignHeight.
void TfFileDownload::FitHeight()
{
    if (QLayout *Content = layout()) {
        Content->activate();
        setFixedHeight(std::max(DesignHeight, Content->totalHeightForWidth(DesignWidth)));
    }
}

// Progress only updates the caption and returns; every other status is final and releases the
// request.
void TfFileDownload::Report(int Status, qint64 Bytes, qint64 Expected)
{
    if (Status == THTTPDownloadFileThread::StatusProgress) {
        // 512 of 2048 bytes gives 25. Rounding is to the nearest whole, so 995 of 1000 already
        // shows 100. An expected size of zero or less shows 0 and avoids the division.
        const int Percent = Expected > 0 ? int(std::lround(double(Bytes) * 100.0 / double(Expected))) : 0;
        lStatus->SetCaption(sProgress.Text().arg(Percent));
        return;
    }
    FRequest = TRequestThreadRef();
    if (Status == THTTPDownloadFileThread::StatusSuccess) {
        // The download is complete only when every announced byte arrived; the file is then in place.
        ClearOrderFileSyncState(FFileId);
        lStatus->SetCaption(sDone.Text().arg(HTMLEscape(FFileName)));
        FLoaded = true;
        aOpen->setEnabled(true);
    } else {
        ShowFailure();
    }
}

// Accepts the dialog whatever comes of the opening, as OpenOrderFile tells the user itself when it
// fails.
void TfFileDownload::OpenFile()
{
    if (!FLoaded)
        return;
    OpenOrderFile(FLocalPath);
    accept();
}

// Reached from the close action, and through QDialog also from Esc and the title bar button.
// FLoaded is left alone, so closing after a finished download does not undo it.
void TfFileDownload::reject()
{
    // Stopping at once: a server that sends nothing more would otherwise keep the dialog open.
    FRequest.Cancel();
    FRequest = TRequestThreadRef();
    QDialog::reject();
}

bool ShowFileDownload(int FileId, int FileSyncId)
{
    TfFileDownload Dialog(QApplication::activeWindow());
    Dialog.SetFile(FileId, FileSyncId);
    Dialog.exec();
    // The answer is whether the file was loaded, not how the dialog was closed, so exec's result
    // is ignored.
    return Dialog.Loaded();
}

void OpenOrderFile(const QString &Path)
{
    QString Why;
    // The check comes before the file is handed to the system; a refused file is not opened, and
    // its reason and path are shown instead.
    if (!IsOpenableDownload(Path, Why)) {
        MsgInformation(HTMLEscape(Why) + QStringLiteral("<br>") + HTMLEscape(Path));
        return;
    }
    if (!OpenDocument(Path))
        MsgInformation(sNoProgram.Text() + HTMLEscape(Path));
}
