// The program environment: every folder the program uses, the settings file "catalog.ini", starting other programs
// and the small text helpers shared by all modules.
#pragma once

#include "core/uFloatText.h"
#include "core/uIniFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>

class TNativeQuerySqlite3;

// Folder values, set by InitAppEnv and read-only afterwards; every folder value ends with "/".
extern const QString &AppDir;            // folder of the program file
extern const QString &DataDir;           // data folder (AppDir when writable, else the per-user folder)
extern const QString &UserIniDir;        // DataDir + "userini/"
extern const QString &LanguagesDir;      // AppDir + "languages/" (never created)
extern const QString &ReportsDir;        // AppDir + "reports/" (never created)
extern const QString &TempDir;           // DataDir + "temp/"
extern const QString &CacheDir;          // DataDir + "cache/"
extern const QString &ResourcesDir;      // DataDir + "resources/"
extern const QString &DownloadsDir;      // DataDir + "downloads/"
extern const QString &ProductImagesDir;  // DataDir + "images/product/"
extern const QString &CategoryImagesDir; // DataDir + "images/category/"
extern const QString &BannerImagesDir;   // DataDir + "images/banners/"
extern const QString &CatalogDBFile;     // DataDir + "catalog.sqlite3"
extern const QString &OrdersDBFile;      // DataDir + "orders.sqlite3"
extern const QString &ManualFile;        // AppDir + "manual.pdf" when it existed at start, else empty
extern const QString &ErrorLogFile;      // DataDir + "errors.log", for the error handler

// Computes every folder, creates the data folders (with missing parents) and opens DataDir + "catalog.ini".
// appDirOverride (tests, portable set-ups) replaces the program folder. May be called again: the new values replace
// the old ones. A folder that cannot be created raises EFileError.
void InitAppEnv(const QString &appDirOverride = QString());
// True once InitAppEnv has run.
bool AppEnvReady();

// A new query with a connection of its own on CatalogDBFile or OrdersDBFile (opened read-write at its first
// statement; a missing file is created; OrdersDBFile in WAL journal mode). Safe on any thread.
std::unique_ptr<TNativeQuerySqlite3> NewCatalogQuery();
std::unique_ptr<TNativeQuerySqlite3> NewOrdersQuery();

// The data folder for the current AppDir: AppDir when the user can write there, otherwise the per-user folder
// (XDG data home + "/" + program base name + "/"), which is created.
QString GetDataDir();
// True when the program folder is not writable for the user (an installed program).
bool IsInProgramFiles();

// The settings file; raises Exception before InitAppEnv.
TIniFile &ConfigIni();
// Section "config" of the settings file. Missing or unreadable keys give the default; writes rewrite the file.
int ConfigReadInteger(const QString &key, int defaultValue);
QString ConfigReadString(const QString &key, const QString &defaultValue);
// A size limit kept in megabytes: the key's value (at least 1), or defaultMegabytes when it is missing or the settings
// file is not open yet; in bytes.
qint64 ConfigReadMegabytes(const QString &key, int defaultMegabytes);
void ConfigWriteInteger(const QString &key, int value);
void ConfigWriteString(const QString &key, const QString &value);

// File name of a product picture (index counts from 1). With a picture list ("name|md5;...") the index-th listed
// name (only names whose file exists when onlyExisting); without one number + ".jpg", number + ".1.jpg", ...
// Prefixed by ProductImagesDir when fullPath. Empty when there is no such picture.
QString GetProductImageFile(const QString &number, int index, const QString &images, bool fullPath, bool onlyExisting);

// Starts a program with an argument list (no shell, no elevation); true when it was started.
bool RunProgram(const QString &fileName, const QStringList &parameters);
// Starts AppDir + UpdaterFileName() with "--restart=" + the program's file name, when that updater exists.
void RunUpdater();

// Text of a member of a JSON object: strings as they are, integers in decimal, floats through FloatToStrDot,
// booleans "True"/"False"; empty when there is no such member. A null, object or array member raises
// EConvertError.
QString JsonGetString(const nlohmann::ordered_json &jsonObject, const QString &name);
// The same for the value at a path of dotted member names and "[n]" array indexes ("a.b[2].c"); empty when the path
// leads nowhere.
QString JsonGetPathString(const nlohmann::ordered_json &jsonData, const QString &path);

// Text to number accepting "," or "." as decimal separator (0 for anything else).
double StrToFloatAny(const QString &text);
// True when the text contains an e-mail address anywhere (case-insensitive).
bool IsValidEmail(const QString &text);
// Replaces each of  " * / : < > ? \ |  by "-".
QString MakeValidFileName(const QString &name);
