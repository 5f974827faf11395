// The update check chain, the package files and their verification (see uFreshen.h).
#include "core/uFreshen.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uDigest.h"
#include "core/uFreshenAccount.h"
#include "core/uFreshenSetup.h"
#include "core/uFreshenSync.h"
#include "core/uImagesUpdate.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "core/uSettingsKeys.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <climits>

namespace
{

// Walks an update check through a chain of asynchronous steps: session, waiting events, package
// hashes, download, MD5 check. Each step sends its request and returns; the answer's callback
// starts the next one. The check owns itself and is deleted at the end of the chain, on failure or
// by CancelUpdateCheck, so code that has called Notify, Fail, End or Finish must not touch members
// unless Notify returned true. FAlive expires with the object and is how running code learns that
// it is gone. A package counts as ready only with a verification file beside it, which is written
// after its MD5 has matched.
const TResourceString sUpdateError("ufreshen.supdateerror", "Ошибка обновления: ");
const TResourceString sProgramPackage("ufreshen.sprogrampackage", "пакет программы");
const TResourceString sCatalogPackage("ufreshen.scatalogpackage", "пакет каталога");
const TResourceString sDownloadFailed("ufreshen.sdownloadfailed", "Не удалось загрузить %1. %2");
const TResourceString sResumeLater("ufreshen.sresumelater", " Загрузка продолжится при следующей проверке.");
const TResourceString sDamaged("ufreshen.sdamaged",
                               "Загруженный %1 повреждён: контрольная сумма не совпадает с указанной сервером");
const TResourceString sWriteFailed("ufreshen.swritefailed", "Не удалось записать файл ");

} // namespace

using Json = nlohmann::ordered_json;

namespace
{

constexpr int PackageTimeout = ServerTimeout::Short;
// Every zip archive with at least one entry begins with a local file header.
const QByteArray ZipFileStart = QByteArrayLiteral("PK\x03\x04");
constexpr int RangeNotSatisfiable = 416;

const QString CatalogPackageName = QStringLiteral("cpcatalog.zip");
const QString ProgramPackageName = QStringLiteral("win32appupdate.zip");

// The one running check, or null. StartUpdateCheck sets it and the destructor clears it, so it
// also serves as the "running" flag.
TFreshenCheck *CurrentCheck = nullptr;
QString LastErrorText;

#ifdef Q_OS_WIN
bool ProgramStep = true;
#else
bool ProgramStep = false;
#endif

// The message of a failed request with the transport's detail on the line beneath.
QString FailedRequestText(const THTTPFailureInfo &Failure)
{
    const QString Detail = Failure.Detail.trimmed();
    return ConnectionFailedText(Failure) + (Detail.isEmpty() ? QString() : QLatin1Char('\n') + Detail);
}

// The notification carries plain ints while sizes are 64-bit: 3221225472 bytes (3 GB) are reported
// as 2147483647 instead of wrapping to a negative number.
int Clamp32(qint64 Value)
{
    return Value > INT_MAX ? INT_MAX : Value < INT_MIN ? INT_MIN : int(Value);
}

void RemoveFiles(const QString &Package, const QString &Crc)
{
    QFile::remove(Package);
    QFile::remove(Crc);
}

} // namespace

qint64 PackageDownloadLimit()
{
    return ConfigReadMegabytes(Settings::PackageMaxDownloadMb.Key(), Settings::PackageMaxDownloadMb.Default);
}

void LimitPackageDownload(THTTPRequest &Request)
{
    Request.SetMaxBytes(PackageDownloadLimit());
    Request.SetExpectedStart(ZipFileStart);
}

QString CatalogPackageFile()
{
    return TempDir + CatalogPackageName;
}

QString CatalogCrcFile()
{
    return TempDir + QStringLiteral("cpcatalog.crc");
}

QString ProgramPackageFile()
{
    return TempDir + ProgramPackageName;
}

QString ProgramCrcFile()
{
    return TempDir + QStringLiteral("win32appupdate.crc");
}

bool SameHash(const QString &A, const QString &B)
{
    // Two empty texts do not match. FileMd5 and ReadFirstLine return an empty text for a file they
    // cannot open, so an unreadable file can never pass as verified.
    return !A.isEmpty() && A.compare(B, Qt::CaseInsensitive) == 0;
}

QString ReadFirstLine(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(File.readLine(4096)).trimmed();
}

bool IsCatalogPackageReady(const QString &Hash)
{
    if (!QFileInfo::exists(CatalogPackageFile()) || !QFileInfo::exists(CatalogCrcFile()))
        return false;
    // The stored line is compared first; the whole package is read for its MD5 only when that line
    // already matches.
    return SameHash(ReadFirstLine(CatalogCrcFile()), Hash) && SameHash(FileMd5(CatalogPackageFile()), Hash);
}

bool IsProgramPackageReady()
{
    const QString Package = ProgramPackageFile();
    const QString Crc = ProgramCrcFile();
    // No server hash is at hand here, so the package only has to agree with the line stored beside
    // it. ProgramStep comes first: where it is false, nothing is hashed and both files go.
    const bool Ready = ProgramStep && QFileInfo::exists(Package) && QFileInfo::exists(Crc) &&
                       SameHash(ReadFirstLine(Crc), FileMd5(Package));
    if (!Ready)
        RemoveFiles(Package, Crc);
    return Ready;
}

bool ProgramPackageStepAvailable()
{
    return ProgramStep;
}

void SetProgramPackageStepAvailable(bool Value)
{
    ProgramStep = Value;
}

QString UpdateErrorText()
{
    return LastErrorText;
}

void SetUpdateErrorText(const QString &Text)
{
    LastErrorText = Text;
}

// One of the two packages a check may download.
struct TFreshenCheck::TPackage {
    QString Name;
    QString File;
    QString CrcFile;
    QString Hash;
    int ProgressCode;
    // Also tells Verified how to go on: ucProgramReady ends the chain, the catalog's code leads to
    // Finish.
    int ReadyCode;
    QString Title; // for error texts: "пакет каталога", "пакет программы"
};

TFreshenCheck::TFreshenCheck(TUpdateNotifyEvent OnNotify, bool CheckProgram)
    : FOnNotify(std::move(OnNotify)), FCheckProgram(CheckProgram)
{
}

TFreshenCheck::~TFreshenCheck()
{
    // Clearing the pointer lets the next StartUpdateCheck through. The request is cancelled as
    // well, because its callback holds a plain pointer to this object.
    if (CurrentCheck == this)
        CurrentCheck = nullptr;
    FRequest.Cancel();
}

void TFreshenCheck::Start()
{
    Guarded([this] { SessionStep(); });
}

bool TFreshenCheck::Notify(int Code, qint64 A, qint64 B)
{
    if (!FOnNotify)
        return true;
    // The handler may end this check (CancelUpdateCheck): the caller must then stop at once.
    const std::weak_ptr<int> Alive = FAlive;
    // A copy, because the handler may delete this check, and FOnNotify with it, while it is still
    // running.
    const TUpdateNotifyEvent Handler = FOnNotify;
    Handler(Code, Clamp32(A), Clamp32(B));
    return !Alive.expired();
}

void TFreshenCheck::Fail(const QString &Text)
{
    // The order matters: the text is stored before the handler runs, so that the handler can read
    // it, and the check is gone by then, so that the handler may start a new one. The handler is
    // copied first because End destroys the member.
    SetUpdateErrorText(Text);
    const TUpdateNotifyEvent Handler = FOnNotify;
    End();
    if (Handler)
        Handler(ucFailed, 0, 0);
}

void TFreshenCheck::End()
{
    // Needs an object made with new, as StartUpdateCheck does. Callers must return without
    // touching a member.
    delete this;
}

void TFreshenCheck::Finish()
{
    // The handler outlives the check: in the picture mode it is passed on to the picture update
    // and no ucIdle is sent from here; otherwise it gets ucIdle.
    const TUpdateNotifyEvent Handler = FOnNotify;
    End();
    if (AppConst->PictureDownloadMode() == pdAllAtUpdate)
        StartImagesUpdate(Handler);
    else if (Handler)
        Handler(ucIdle, 0, 0);
}

void TFreshenCheck::Guarded(const std::function<void()> &Step)
{
    // Taken before Step runs, since Step may delete this check. An exception that arrives after
    // that is dropped, because there is no check left to fail.
    const std::weak_ptr<int> Alive = FAlive;
    try {
        Step();
    } catch (const std::exception &Error) {
        if (!Alive.expired())
            Fail(sUpdateError.Text() + QString::fromUtf8(Error.what()));
    }
}

void TFreshenCheck::Post(std::unique_ptr<THTTPRequest> Request, const QString &Task, TAnswerEvent OnAnswer,
                         TErrorEvent OnError)
{
    // Keeping the reference in FRequest lets the destructor cancel the request. The callback goes
    // through Guarded because it runs outside the Guarded call of the step that sent the request.
    FRequest = THTTPRequestThread::Create(std::move(Request),
                                          [this, Task, OnAnswer = std::move(OnAnswer), OnError = std::move(OnError)](
                                              THTTPRequestThread *, THTTPRequest *Done, int &, qint64, qint64) {
                                              Guarded([&] { Answered(*Done, Task, OnAnswer, OnError); });
                                          });
}

void TFreshenCheck::Answered(const THTTPRequest &Done, const QString &Task, const TAnswerEvent &OnAnswer,
                             const TErrorEvent &OnError)
{
    const auto Answer = ServerAnswer(Done, Task);
    if (!Answer) {
        End();
        return;
    }
    const std::string ErrorKey = ServerErrorKey(Task).toStdString();
    // Success means that the task's error key is absent. The HTTP code only chooses the words for
    // a failure: the transport's text when it is not 200, otherwise the server's own text.
    if (!Answer->contains(ErrorKey)) {
        OnAnswer(*Answer);
        return;
    }
    const QString Text =
        Done.ResultCode() != 200 ? FailedRequestText(Done.Failure()) : AnswerText(*Answer, ErrorKey.c_str());
    // A step with its own OnError can carry on after a failure, as CatalogHashStep does; for the
    // others the check ends here.
    if (OnError)
        OnError(Text);
    else
        Fail(Text);
}

void TFreshenCheck::SessionStep()
{
    FRequest = StartDeviceSession(ServerTimeout::Short, [this](const TSessionResult &Result) {
        // Only an opened session continues the chain. Failed reports a reason, while Ignored ends
        // the check without any notification.
        switch (Result.Kind) {
        case TSessionResult::Opened:
            Guarded([this] { EventsStep(); });
            return;
        case TSessionResult::Failed:
            Fail(Result.HttpResult != 200 ? FailedRequestText(Result.Failure) : Result.ErrorText);
            return;
        case TSessionResult::Ignored:
            End();
            return;
        }
    });
}

void TFreshenCheck::EventsStep()
{
    if (!Notify(ucSearching))
        return;
    const QString Task = QStringLiteral("device_sync");
    auto Request = NewServerRequest(Task, ServerTimeout::Short);
    AddDeviceFields(*Request, Task);
    Post(std::move(Request), Task, [this](const Json &Answer) {
        const auto Events = Answer.find("sync_data");
        // An answer without "sync_data" is passed on as a null JSON value. The events are stored
        // before the owner is told, so its handlers find them in place.
        const TSyncResult Stored = StoreSyncEvents(Events == Answer.end() ? Json() : *Events);
        // One answer may raise several codes, for example 8 and then 13. Each handler may end the
        // check, hence the return after each.
        if (Stored.OrderStates && !Notify(ucOrderStatesChanged))
            return;
        if (Stored.TicketPosts && !Notify(ucTicketsChanged))
            return;
        if (Stored.OrderFiles && !Notify(ucOrderFilesAvailable))
            return;
        if (FCheckProgram)
            ProgramHashStep();
        else
            CatalogHashStep();
    });
}

namespace
{

std::unique_ptr<THTTPRequest> NewHashRequest(const QString &FileName)
{
    auto Request = NewServerRequest(QStringLiteral("get_file_hash"), ServerTimeout::Short);
    Request->AddFormField(QStringLiteral("filename"), FileName);
    // The file name is part of this text, giving "get_file_hash_cpcatalog.zip" for the catalog,
    // while the answer is read under the plain task name "get_file_hash".
    AddDeviceFields(*Request, QStringLiteral("get_file_hash_") + FileName);
    return Request;
}

} // namespace

void TFreshenCheck::ProgramHashStep()
{
    if (!Notify(ucSearching))
        return;
    Post(NewHashRequest(ProgramPackageName), QStringLiteral("get_file_hash"), [this](const Json &Answer) {
        FProgramHash = AnswerText(Answer, "hash");
        // A new program package goes before the catalog: once it is downloaded, Verified ends the
        // chain and the catalog waits for a later check. No hash, or the hash already in use,
        // moves straight on to the catalog.
        if (!FProgramHash.isEmpty() && !SameHash(FProgramHash, AppConst->ProgramHash()))
            DownloadStep({ProgramPackageName, ProgramPackageFile(), ProgramCrcFile(), FProgramHash, ucProgramProgress,
                          ucProgramReady, sProgramPackage.Text()});
        else
            CatalogHashStep();
    });
}

void TFreshenCheck::CatalogHashStep()
{
    if (!Notify(ucSearching))
        return;
    // Does not use Fail, which would delete the check. The owner therefore gets ucFailed first and
    // then whatever Finish sends.
    const auto OnError = [this](const QString &Text) {
        // The catalog step's failure still lets the pictures be brought up to date.
        SetUpdateErrorText(Text);
        if (Notify(ucFailed))
            Finish();
    };
    Post(
        NewHashRequest(CatalogPackageName), QStringLiteral("get_file_hash"),
        [this](const Json &Answer) {
            FCatalogHash = AnswerText(Answer, "hash");
            if (FCatalogHash.isEmpty() || SameHash(FCatalogHash, AppConst->CatalogHash())) {
                Finish();
                return;
            }
            // Copied so that the background work reads no member of a check that may be deleted
            // meanwhile.
            const QString Hash = FCatalogHash;
            InBackground([Hash] { return IsCatalogPackageReady(Hash); },
                         [this](bool Ready) {
                             // A package left by an earlier check is announced without a new
                             // download.
                             if (Ready) {
                                 if (Notify(ucCatalogReady))
                                     Finish();
                                 return;
                             }
                             StartCustomerCheck(nullptr);
                             DownloadStep({CatalogPackageName, CatalogPackageFile(), CatalogCrcFile(), FCatalogHash,
                                           ucCatalogProgress, ucCatalogReady, sCatalogPackage.Text()});
                         });
        },
        OnError);
}

void TFreshenCheck::DownloadStep(const TPackage &Package)
{
    if (!Notify(ucCatalogProgress, 0, 0))
        return;
    // A verification file of an earlier package must not vouch for this one.
    QFile::remove(Package.CrcFile);
    const QFileInfo Existing(Package.File);
    // An empty leftover has nothing to continue from and is fetched from the start. DownloadEnded
    // needs this value too, because it accepts code 416 only for a resumed request.
    const bool Resumed = Existing.exists() && Existing.size() > 0;
    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Request->SetURL(PackageFileURL(Package.Name));
    Request->SetTimeout(PackageTimeout);
    Request->SetResume(Resumed);
    Request->SetKeepPartial(true);
    LimitPackageDownload(*Request);
    FRequest = THTTPDownloadFileThread::Create(
        std::move(Request),
        [this, Package, Resumed](THTTPRequestThread *, THTTPRequest *Done, int &Status, qint64 A, qint64 B) {
            if (Status == THTTPDownloadFileThread::StatusProgress) {
                // The result can be ignored, as nothing after it touches the check.
                Notify(Package.ProgressCode, A, B);
                return;
            }
            const bool Saved = Status == THTTPDownloadFileThread::StatusSuccess;
            const int ResultCode = Done->ResultCode();
            const THTTPFailureInfo Failure = Done->Failure();
            Guarded([&] { DownloadEnded(Package, Saved, ResultCode, Resumed, Failure); });
        },
        Package.File);
}

void TFreshenCheck::DownloadEnded(const TPackage &Package, bool Saved, int ResultCode, bool Resumed,
                                  const THTTPFailureInfo &Failure)
{
    // A resumed file the server has no more bytes for is complete (or not this package): its MD5 decides.
    if (!Saved && !(Resumed && ResultCode == RangeNotSatisfiable)) {
        // A package past its limit or of another kind is never resumed: nothing of it stays.
        if (Failure.Kind == THTTPFailure::TooLarge || Failure.Kind == THTTPFailure::NotExpected)
            QFile::remove(Package.File);
        QString Text = sDownloadFailed.Text().arg(Package.Title, HTTPFailureReason(Failure));
        // Looked at after the removal above: a deleted file has size 0, so the promise to continue
        // appears only when a part really remains.
        if (QFileInfo(Package.File).size() > 0)
            Text += sResumeLater.Text();
        if (!Failure.Detail.trimmed().isEmpty())
            Text += QLatin1Char('\n') + Failure.Detail.trimmed();
        Fail(Text);
        return;
    }
    // The worker thread gets its own copies and does not use the check.
    const QString File = Package.File;
    const QString Hash = Package.Hash;
    InBackground([File, Hash] { return SameHash(FileMd5(File), Hash); },
                 [this, Package](bool Matches) { Verified(Package, Matches); });
}

void TFreshenCheck::Verified(const TPackage &Package, bool Matches)
{
    if (!Matches) {
        // Resuming a file that does not match could never end well: the next check fetches it afresh.
        QFile::remove(Package.File);
        Fail(sDamaged.Text().arg(Package.Title));
        return;
    }
    // Written only after the MD5 has matched, since the ready checks rely on this file. If writing
    // fails, the package stays on the disk but does not count as ready.
    if (!WriteFileAtomically(Package.CrcFile, Package.Hash.toUtf8() + '\n')) {
        Fail(sWriteFailed.Text() + Package.CrcFile);
        return;
    }
    if (!Notify(Package.ReadyCode))
        return;
    // After a program package neither ucIdle nor a picture update follows; ucProgramReady is the
    // last notification.
    if (Package.ReadyCode == ucProgramReady)
        End();
    else
        Finish();
}

void TFreshenCheck::InBackground(std::function<bool()> Work, std::function<void(bool)> Done)
{
    // Ties the queued result to this check's life. Work runs on the other thread and must not
    // touch the check; Done runs inside Guarded and may.
    const TSyncGuard Guard(FAlive);
    RunInThread([this, Guard, Work = std::move(Work), Done = std::move(Done)](TAnonymousThread &Thread) {
        bool Result = false;
        try {
            Result = Work();
        } catch (const std::exception &) {
            // A failed Work counts as "no": the catalog package is then downloaded, or a finished
            // download is treated as damaged and deleted.
            Result = false;
        }
        Thread.Queue(Guard, [this, Done, Result] { Guarded([&] { Done(Result); }); });
    });
}

void StartUpdateCheck(TUpdateNotifyEvent OnNotify, bool CheckProgram)
{
    if (CurrentCheck || IsCatalogInstallRunning())
        return;
    SetUpdateErrorText(QString());
    // Set before Start, because a step that fails at once already deletes the check, and its
    // destructor then resets this pointer.
    CurrentCheck = new TFreshenCheck(std::move(OnNotify), CheckProgram && ProgramStep);
    CurrentCheck->Start();
}

bool IsUpdateCheckRunning()
{
    return CurrentCheck != nullptr;
}

void CancelUpdateCheck()
{
    // Harmless when no check runs, as deleting null does nothing. When called from inside a
    // notification, the waiting Notify finds FAlive expired and returns false.
    delete CurrentCheck;
}
