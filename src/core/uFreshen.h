// The update service: one update check at a time walks the server chain (device session, waiting events, program and
// catalog package hashes, package download with resume and MD5 check) and reports every step to its owner through
// one notification callback with the codes below.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

// Codes of the update notification (Code, A, B). The main window shows them in its status bar and acts on them.
enum TUpdateCode : int {
    ucFailed = -1,              // a step failed; UpdateErrorText() tells why
    ucIdle = 0,                 // a check, an installation or a picture update has ended (A, B: last picture, pictures)
    ucSearching = 1,            // searching for updates
    ucCatalogProgress = 2,      // A bytes of B received; 0, 0 when either package download starts
    ucSearchingPictures = 3,    // for the main window's own display; the service never sends it
    ucPictureProgress = 4,      // picture A of B
    ucInstallStarted = 5,       // catalog installation started
    ucInstalling = 6,           // not sent; the status line shows it as the installation
    ucInstallFinished = 7,      // catalog installation finished
    ucOrderStatesChanged = 8,   // order states arrived
    ucCatalogReady = 9,         // a verified catalog package waits in the temp folder
    ucProgramProgress = 10,     // A bytes of B of the program package received
    ucProgramReady = 11,        // a verified program package waits in the temp folder
    ucTicketsChanged = 12,      // ticket posts arrived
    ucOrderFilesAvailable = 13, // order files were announced
};

// The notification callback; always called on the main thread. An owner that may be destroyed before the service
// ends guards its callback (for example with a QPointer) or calls CancelUpdateCheck first.
using TUpdateNotifyEvent = std::function<void(int Code, int A, int B)>;

// The packages in the temp folder and their verification files (first line: the package's MD5 as the server gave it).
QString CatalogPackageFile(); // TempDir + "cpcatalog.zip"
QString CatalogCrcFile();     // TempDir + "cpcatalog.crc"
QString ProgramPackageFile(); // TempDir + "win32appupdate.zip"
QString ProgramCrcFile();     // TempDir + "win32appupdate.crc"

// The largest package file a download saves, in bytes: the settings key "package/maxdownloadmb" (2048 MB by
// default).
qint64 PackageDownloadLimit();
// Bounds a package download: PackageDownloadLimit(), and the first bytes of a zip archive. A longer package, or one
// that does not begin as a zip archive, is stopped at once and nothing of it kept.
void LimitPackageDownload(THTTPRequest &Request);

// True when the two texts are the same MD5 (hexadecimal digits compared without regard to case).
bool SameHash(const QString &A, const QString &B);
// The first line of a text file; empty when it cannot be read.
QString ReadFirstLine(const QString &FileName);

// True when "cpcatalog.zip" and "cpcatalog.crc" exist, the .crc file's first line is Hash and the package's MD5 is
// Hash. Changes no file.
bool IsCatalogPackageReady(const QString &Hash);
// True when "win32appupdate.zip" and "win32appupdate.crc" exist and the .crc file's first line is the package's MD5;
// otherwise both files are deleted. Always false (and the files deleted) where program packages are not handled.
bool IsProgramPackageReady();

// The program package is a Windows installer: the Windows build has this step, the Linux build runs every check
// without it (no program package is fetched, start-up never hands over to the updater). Tests switch it.
bool ProgramPackageStepAvailable();
void SetProgramPackageStepAvailable(bool Value);

// One update check. Created and made current by StartUpdateCheck; frees itself when the chain ends.
class TFreshenCheck
{
public:
    TFreshenCheck(TUpdateNotifyEvent OnNotify, bool CheckProgram);
    ~TFreshenCheck();
    TFreshenCheck(const TFreshenCheck &) = delete;
    TFreshenCheck &operator=(const TFreshenCheck &) = delete;

    bool CheckProgram() const { return FCheckProgram; }
    // The hashes the server gave in this check.
    const QString &CatalogHash() const { return FCatalogHash; }
    const QString &ProgramHash() const { return FProgramHash; }

    // Starts the chain with its first step.
    void Start();

private:
    struct TPackage;
    using TAnswerEvent = std::function<void(const nlohmann::ordered_json &Answer)>;
    using TErrorEvent = std::function<void(const QString &Text)>;

    // Reports to the owner; false when the owner ended this check meanwhile (the caller must stop at once).
    bool Notify(int Code, qint64 A = 0, qint64 B = 0);
    // Ends the check with code -1 and Text as the reason.
    void Fail(const QString &Text);
    // The chain's end points: End frees the check; Finish starts the picture update (picture mode 2) or reports idle,
    // then ends.
    void End();
    void Finish();
    // Runs Step; an exception fails the check.
    void Guarded(const std::function<void()> &Step);
    // Runs a request on a request thread. On the main thread OnAnswer gets the answer object, or OnError (Fail when
    // not given) the error text; a 200 answer that is not a JSON object ends the check silently.
    void Post(std::unique_ptr<THTTPRequest> Request, const QString &Task, TAnswerEvent OnAnswer,
              TErrorEvent OnError = nullptr);
    void Answered(const THTTPRequest &Done, const QString &Task, const TAnswerEvent &OnAnswer,
                  const TErrorEvent &OnError);

    void SessionStep();
    void EventsStep();
    void ProgramHashStep();
    void CatalogHashStep();
    void DownloadStep(const TPackage &Package);
    void DownloadEnded(const TPackage &Package, bool Saved, int ResultCode, bool Resumed,
                       const THTTPFailureInfo &Failure);
    void Verified(const TPackage &Package, bool Matches);
    // Runs Work off the main thread and hands its result to Done on the main thread while this check lives.
    void InBackground(std::function<bool()> Work, std::function<void(bool)> Done);

    TUpdateNotifyEvent FOnNotify;
    bool FCheckProgram;
    QString FCatalogHash;
    QString FProgramHash;
    TRequestThreadRef FRequest;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// Starts an update check unless one runs (or a catalog installation runs): then nothing happens, whatever
// CheckProgram asks. CheckProgram is dropped where the program package step is not available.
void StartUpdateCheck(TUpdateNotifyEvent OnNotify, bool CheckProgram);
// True while an update check runs.
bool IsUpdateCheckRunning();
// Main thread: ends the running check at once, without a notification (program close, an owner going away).
void CancelUpdateCheck();

// The reason of the last failure the update service reported (code -1), in Russian; emptied when a check, an
// installation starts.
QString UpdateErrorText();
void SetUpdateErrorText(const QString &Text);
