// The program environment: folder values, the settings file, program start and the shared text helpers.
#include "core/uAppEnv.h"

#include "core/FilesUpdatePro.h"
#include "core/uNativeSQLLite3.h"
#include "core/uSettingsKeys.h"
#include "core/uTextParse.h"
#include "core/ulanglist.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace
{

// Holds the program's paths and the open settings file in file-local variables and offers the
// helpers built on them. InitAppEnv fills these variables, and other modules read them through the
// const references below, the query factories and the ConfigRead and ConfigWrite functions. It has
// to run before settings are read or written, because ConfigIni raises until then. The JSON,
// number, e-mail and file name helpers use none of this state and work at any time.
QString FAppDir, FDataDir, FUserIniDir, FLanguagesDir, FReportsDir, FTempDir, FCacheDir, FResourcesDir, FDownloadsDir,
    FProductImagesDir, FCategoryImagesDir, FBannerImagesDir, FCatalogDBFile, FOrdersDBFile, FManualFile, FErrorLogFile;
// Null until InitAppEnv opens the settings; AppEnvReady and ConfigIni test this pointer to tell
// whether the environment is up.
std::unique_ptr<TIniFile> FConfigIni;

const QString ConfigSection = QLatin1String(ConfigSectionName);

// The trailing delimiter lets callers append a file name directly: Folder("/data/", "temp") gives
// "/data/temp/".
QString Folder(const QString &parent, const QString &name)
{
    return IncludeTrailingPathDelimiter(PathJoin(parent, name));
}

// mkpath makes missing parents too and also succeeds for a folder that already exists, so a later
// start with everything in place passes.
void CreateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("Не удалось создать папку %1").arg(folder));
}

// The program's own folders and the files that hold the user's data are for the user alone; files and folders
// made by an older version are brought to that too.
void KeepDataPrivate()
{
    // When the data lies beside the program, FDataDir is the program folder itself. It is left as
    // it is, and only the entries below are restricted.
    if (FDataDir != FAppDir)
        RestrictToOwner(FDataDir);
    for (const QString *folder : {&FUserIniDir, &FTempDir, &FCacheDir, &FDownloadsDir, &FResourcesDir})
        RestrictToOwner(*folder);
    // The product, category and banner folders are not restricted one by one; only their common
    // parent is.
    RestrictToOwner(PathJoin(FDataDir, QStringLiteral("images")));
    for (const QString &name : {QString(QLatin1String(CatalogIniName)), QStringLiteral("errors.log")})
        RestrictToOwner(PathJoin(FDataDir, name));
    // SQLite keeps pages of the database in these side files ("-wal" and "-shm" in WAL mode,
    // "-journal" otherwise), so they hold order data as well. The empty suffix stands for the
    // database itself.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        RestrictToOwner(FOrdersDBFile + suffix);
}

} // namespace

// These references are bound to the file-local strings, so readers see new values after another
// InitAppEnv but cannot assign them. No lock guards the strings: InitAppEnv must not run while
// another thread reads them.
const QString &AppDir = FAppDir;
const QString &DataDir = FDataDir;
const QString &UserIniDir = FUserIniDir;
const QString &LanguagesDir = FLanguagesDir;
const QString &ReportsDir = FReportsDir;
const QString &TempDir = FTempDir;
const QString &CacheDir = FCacheDir;
const QString &ResourcesDir = FResourcesDir;
const QString &DownloadsDir = FDownloadsDir;
const QString &ProductImagesDir = FProductImagesDir;
const QString &CategoryImagesDir = FCategoryImagesDir;
const QString &BannerImagesDir = FBannerImagesDir;
const QString &CatalogDBFile = FCatalogDBFile;
const QString &OrdersDBFile = FOrdersDBFile;
const QString &ManualFile = FManualFile;
const QString &ErrorLogFile = FErrorLogFile;

// The order of the steps matters: the program folder decides the data folder, the data folder
// holds the settings file, and the settings file names the language.
void InitAppEnv(const QString &appDirOverride)
{
    // Closing the former settings first makes AppEnvReady false while the paths change, and keeps
    // it false if the data folder cannot be created.
    FConfigIni.reset();
    // An override is made absolute, so a later change of the working directory does not move the
    // folders.
    FAppDir =
        appDirOverride.isEmpty() ? ProgramDir() : IncludeTrailingPathDelimiter(QDir(appDirOverride).absolutePath());
    // Needs FAppDir, which GetDataDir tests for writability. It also creates the per-user folder
    // when that is the one chosen, so the settings file has a place to go.
    FDataDir = GetDataDir();
    FUserIniDir = Folder(FDataDir, QStringLiteral("userini"));
    FErrorLogFile = PathJoin(FDataDir, QStringLiteral("errors.log"));
    FLanguagesDir = Folder(FAppDir, QStringLiteral("languages"));
    FReportsDir = Folder(FAppDir, QStringLiteral("reports"));
    FTempDir = Folder(FDataDir, QStringLiteral("temp"));
    FCacheDir = Folder(FDataDir, QStringLiteral("cache"));
    FResourcesDir = Folder(FDataDir, QStringLiteral("resources"));
    FDownloadsDir = Folder(FDataDir, QStringLiteral("downloads"));
    FCatalogDBFile = PathJoin(FDataDir, QStringLiteral("catalog.sqlite3"));
    FOrdersDBFile = PathJoin(FDataDir, QStringLiteral("orders.sqlite3"));
    const QString images = Folder(FDataDir, QStringLiteral("images"));
    FProductImagesDir = Folder(images, QStringLiteral("product"));
    FCategoryImagesDir = Folder(images, QStringLiteral("category"));
    FBannerImagesDir = Folder(images, QStringLiteral("banners"));
    const QString manual = PathJoin(FAppDir, QStringLiteral("manual.pdf"));
    // Tested once here: a manual added while the program runs is noticed only at the next
    // InitAppEnv.
    FManualFile = QFileInfo(manual).isFile() ? manual : QString();
    FConfigIni = std::make_unique<TIniFile>(PathJoin(FDataDir, QLatin1String(CatalogIniName)));
    // The languages of the "languages" folder; the user's language applies before any window exists.
    ResetAppLangList();
    AppLangList().LoadLanguages(FLanguagesDir);
    // Needs both the settings file opened above and the language list just loaded.
    SetAppLanguage(ReadSettingText(Settings::Language));
    for (const QString *folder : {&FUserIniDir, &FTempDir, &FCacheDir, &FDownloadsDir, &FResourcesDir,
                                  &FProductImagesDir, &FCategoryImagesDir, &FBannerImagesDir})
        CreateFolder(*folder);
    // Comes after the folders are created, because permissions can only be set on what exists.
    KeepDataPrivate();
}

bool AppEnvReady()
{
    return FConfigIni != nullptr;
}

std::unique_ptr<TNativeQuerySqlite3> NewCatalogQuery()
{
    return std::make_unique<TNativeQuerySqlite3>(CatalogDBFile);
}

std::unique_ptr<TNativeQuerySqlite3> NewOrdersQuery()
{
    auto query = std::make_unique<TNativeQuerySqlite3>(OrdersDBFile);
    // Worker threads read the local database while the user changes it: with a write-ahead log readers never
    // block the writer, nor the writer the readers.
    query->SetParamValue(QStringLiteral("JournalMode"), QStringLiteral("WAL"));
    return query;
}

// Not a plain getter: it tests the program folder at each call and may create the per-user folder.
// InitAppEnv keeps the result in DataDir.
QString GetDataDir()
{
    if (!IsInProgramFiles())
        return FAppDir;
    const QString folder = UserDataDir();
    CreateFolder(folder);
    return folder;
}

// Goes by write permission and not by the path, so a write-protected folder of any name counts as
// an installed program.
bool IsInProgramFiles()
{
    return !IsFolderWritable(FAppDir);
}

// The object belongs to FConfigIni and is destroyed by the next InitAppEnv, so callers should not
// keep the reference.
TIniFile &ConfigIni()
{
    if (!FConfigIni)
        throw Exception(QStringLiteral("Окружение программы не инициализировано: файл настроек не открыт."));
    return *FConfigIni;
}

int ConfigReadInteger(const QString &key, int defaultValue)
{
    return ConfigIni().ReadInteger(ConfigSection, key, defaultValue);
}

qint64 ConfigReadMegabytes(const QString &key, int defaultMegabytes)
{
    const int megabytes = AppEnvReady() ? ConfigReadInteger(key, defaultMegabytes) : defaultMegabytes;
    // The value is widened before the shift, since 2048 << 20 no longer fits an int. A setting of
    // 50 gives 52428800 bytes; 0 or a negative one counts as 1 and gives 1048576.
    return qint64(std::max(megabytes, 1)) << 20;
}

QString ConfigReadString(const QString &key, const QString &defaultValue)
{
    return ConfigIni().ReadString(ConfigSection, key, defaultValue);
}

void ConfigWriteInteger(const QString &key, int value)
{
    ConfigIni().WriteInteger(ConfigSection, key, value);
}

void ConfigWriteString(const QString &key, const QString &value)
{
    ConfigIni().WriteString(ConfigSection, key, value);
}

QString GetProductImageFile(const QString &number, int index, const QString &images, bool fullPath, bool onlyExisting)
{
    const QString name =
        ProductPictureName(number, index, images, ProductImagesDir, QStringLiteral(".jpg"), onlyExisting);
    // An empty name stays empty even when the full path is wanted, so callers can test for "no
    // picture"; joined, it would become a path without a file name.
    return fullPath && !name.isEmpty() ? PathJoin(ProductImagesDir, name) : name;
}

bool RunProgram(const QString &fileName, const QStringList &parameters)
{
    return StartDetachedProcess(fileName, parameters);
}

void RunUpdater()
{
    // Only ever the updater beside the program: without a program folder nothing is started.
    const QString updater = PathJoin(AppDir, UpdaterFileName());
    // Before InitAppEnv AppDir is empty, and the bare updater name would be looked up in the
    // working directory.
    if (!AppDir.isEmpty() && QFileInfo(updater).isFile())
        RunProgram(updater, {QStringLiteral("--restart=") + ProgramFileName()});
}

namespace
{

// The parser stores non-negative integers as unsigned and negative ones as signed, hence two
// integer cases; the unsigned one keeps values above the qint64 range exact. The name serves only
// the error message.
QString JsonValueText(const nlohmann::ordered_json &value, const QString &name)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case nlohmann::ordered_json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case nlohmann::ordered_json::value_t::number_float:
        return FloatToStrDot(value.get<double>());
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        throw EConvertError(QStringLiteral("Значение JSON \"%1\" нельзя преобразовать в текст").arg(name));
    }
}

} // namespace

QString JsonGetString(const nlohmann::ordered_json &jsonObject, const QString &name)
{
    if (!jsonObject.is_object())
        return QString();
    const auto it = jsonObject.find(name.toStdString());
    return it == jsonObject.end() ? QString() : JsonValueText(*it, name);
}

// Walks the path from left to right with current on the value reached so far. "a.b[2].c" goes to
// member a, its member b, element 2 of that array and its member c. A path that leads nowhere
// gives empty text, but one that ends at a null, object or array raises in JsonValueText. An empty
// path converts jsonData itself.
QString JsonGetPathString(const nlohmann::ordered_json &jsonData, const QString &path)
{
    const nlohmann::ordered_json *current = &jsonData;
    qsizetype i = 0;
    while (i < path.size()) {
        // Dots are only stepped over, so "a..b" and ".a.b" lead to the same place as "a.b".
        if (path[i] == u'.') {
            ++i;
        } else if (path[i] == u'[') {
            const qsizetype close = path.indexOf(u']', i);
            bool ok = false;
            // In "a.b[2].c" the bracket is at 3 and its close at 5, so mid(4, 1) reads "2".
            // Without a closing bracket ok stays false and the path counts as leading nowhere.
            const qsizetype index = close < 0 ? -1 : path.mid(i + 1, close - i - 1).toLongLong(&ok);
            // The range has to be checked here: operator[] on a const array does no check of its
            // own, and an index past the end is undefined.
            if (!ok || index < 0 || !current->is_array() || size_t(index) >= current->size())
                return QString();
            current = &(*current)[size_t(index)];
            i = close + 1;
        } else {
            qsizetype end = i;
            // A name ends at the next "." or "[", so a member whose own name holds one of these
            // cannot be reached by a path.
            while (end < path.size() && path[end] != u'.' && path[end] != u'[')
                ++end;
            if (!current->is_object())
                return QString();
            // Uses find because operator[] on a const object is undefined for a missing key.
            const auto it = current->find(path.mid(i, end - i).toStdString());
            if (it == current->end())
                return QString();
            current = &*it;
            i = end;
        }
    }
    return JsonValueText(*current, path);
}

double StrToFloatAny(const QString &text)
{
    return StrToFloatAnySeparator(text);
}

bool IsValidEmail(const QString &text)
{
    static const QRegularExpression email(QStringLiteral("[\\w-]+@([\\w-]+\\.)+[\\w-]+"),
                                          QRegularExpression::CaseInsensitiveOption);
    return email.match(text).hasMatch();
}

// Replaces character for character, so the length stays the same and an empty name stays empty.
// Different names can become equal: "A/B" and "A:B" both give "A-B".
QString MakeValidFileName(const QString &name)
{
    QString result = name;
    for (QChar &c : result)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = u'-';
    return result;
}
