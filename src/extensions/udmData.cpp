// The main data module: image lists, extra icons, the plug-in services and host values.
#include "extensions/udmData.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uZipHandle.h"
#include "extensions/PluginForms.h"
#include "extensions/PluginMenus.h"
#include "extensions/PluginQueries.h"
#include "extensions/PluginSheets.h"
#include "extensions/udmDataPictures.h"
#include "platform/uExceptionHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace PluginAPI;
using namespace PluginManager;

// Set by the constructor once the built-in lists exist, and cleared by the destructor only if it
// still points to that same object.
TdmData *dmData = nullptr;

namespace
{

// Bounds on what the icon archive may unpack (it comes with the catalog's resources).
constexpr zip_uint64_t MaxIconBytes = 4 * 1024 * 1024;
// Entries past this number are ignored without an error.
constexpr zip_int64_t MaxIconEntries = 4096;

// Pictures are added in index order, so a picture's place in the list equals its built-in index.
// Owner becomes the list's parent and deletes it.
TImageList *NewList(TBuiltInList List, QObject *Owner)
{
    const int size = List == TBuiltInList::Toolbar32 ? 32 : 16;
    auto *list = new TImageList(size, size, Owner);
    for (int i = 0; i < BuiltInPictureCount(List); ++i)
        list->Add(QPixmap::fromImage(BuiltInPicture(List, i)));
    return list;
}

[[noreturn]] void RaiseDamagedIcons(const QString &FileName, const QString &Why)
{
    throw EFormatError(QStringLiteral("Файл значков \"%1\" повреждён: %2").arg(FileName, Why));
}

// The entry's bytes, at most MaxIconBytes; empty for a larger entry.
QByteArray ReadIconEntry(zip_t *Zip, zip_uint64_t Index, const QString &FileName)
{
    zip_stat_t stat;
    // The size is tested before the buffer is allocated, so an entry's claimed size cannot ask for
    // more than MaxIconBytes. An entry without a known size is treated like one that is too large.
    if (zip_stat_index(Zip, Index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > MaxIconBytes)
        return QByteArray();
    TZipFile file(zip_fopen_index(Zip, Index, 0));
    if (!file)
        RaiseDamagedIcons(FileName, QString::fromUtf8(zip_strerror(Zip)));
    // The buffer may start uninitialized because it is returned only if the read below filled it
    // completely.
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file.get(), data.data(), stat.size);
    // Catches both a short read and the negative result libzip returns on an error.
    if (read != zip_int64_t(stat.size))
        RaiseDamagedIcons(FileName, QString::fromUtf8(zip_file_strerror(file.get())));
    return data;
}

} // namespace

TdmData::TdmData(QObject *Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("dmData"));
    Icons16 = NewList(TBuiltInList::Icons16, this);
    Toolbar32 = NewList(TBuiltInList::Toolbar32, this);
    Toolbar16 = NewList(TBuiltInList::Toolbar16, this);
    LoadingImages = NewList(TBuiltInList::LoadingImages, this);
    CheckImages = NewList(TBuiltInList::CheckImages, this);
    RegisterNewsPictures();
    // Set before the extra icons are loaded, so the module can already be reached through the
    // global while a failure there is being handled.
    dmData = this;
    // An exception leaving a constructor would destroy the whole module. Caught here, a damaged
    // archive costs only the icons not yet added.
    try {
        LoadExtraIcons();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

TdmData::~TdmData()
{
    // Goes first, while dmData and the image lists are still there for the plug-ins; the lists are
    // children and are deleted only after this body, by the QObject destructor.
    UnloadPlugins();
    if (dmData == this)
        dmData = nullptr;
}

void TdmData::LoadExtraIcons()
{
    FExtraIconsLoaded = false;
    // The count before anything is appended is the index the first extra icon will get: with the
    // 123 built-in pictures in the list it is 123. It is set even when no icon follows, so check
    // ExtraIconsLoaded as well.
    FFirstExtraIcon = Icons16->Count();
    const QString fileName = ResourcesDir + QStringLiteral("addicons.zip");
    if (!QFileInfo::exists(fileName))
        return;
    int error = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks on opening; an archive that fails
    // them gives a null handle, with the reason in error.
    TZipArchive zip(zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip)
        RaiseDamagedIcons(fileName, ZipErrorText(error));
    const zip_int64_t count = std::min(zip_get_num_entries(zip.get(), 0), MaxIconEntries);
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(zip.get(), zip_uint64_t(i), 0);
        // The suffix decides whether an entry is a picture, so "set/Add.PNG" gives "png". An entry
        // without a name or suffix, such as a folder, is skipped.
        const QByteArray suffix = QFileInfo(QString::fromUtf8(name ? name : "")).suffix().toLower().toLatin1();
        if (suffix.isEmpty() || !formats.contains(suffix))
            continue;
        // An oversized entry arrives as empty bytes and gives a null image, as do bytes that
        // cannot be decoded. Neither takes an index, so the icons after it move up by one.
        const QImage image = QImage::fromData(ReadIconEntry(zip.get(), zip_uint64_t(i), fileName), suffix.constData());
        if (!image.isNull())
            Icons16->Add(QPixmap::fromImage(image));
    }
    // Reached only when the loop has finished; after an exception the flag stays false although
    // some icons may already have been appended.
    FExtraIconsLoaded = true;
}

void TdmData::LoadPlugins()
{
    TPluginManager &manager = GetPluginManager();
    manager.SetHostState(1);
    // Registered before the loading starts, so that plug-ins can ask for services and host values
    // while they are being loaded.
    manager.RegisterServiceProvider(this, &TdmData::ResolvePluginValue, &TdmData::PluginNotify);
    // Holds the load error back until NotifyAllLoaded has run; raising it at once would leave the
    // plug-ins that did load without that call.
    std::exception_ptr failure;
    try {
        manager.LoadPlugins(AppDir + QStringLiteral("plugins"), QString::fromLatin1(PluginExtension));
    } catch (...) {
        failure = std::current_exception();
    }
    manager.NotifyAllLoaded();
    if (failure)
        std::rethrow_exception(failure);
}

void TdmData::UnloadPlugins()
{
    // This also runs from the destructor, so it first asks whether there is a manager at all.
    if (PluginManagerExists())
        GetPluginManager().UnloadAll();
}

bool TdmData::QueryService(PluginManager::IPlugin *Plugin, const TGUID &IID, void **Service)
{
    *Service = nullptr;
    TPluginManager *manager = &GetPluginManager();
    if (IID == IID_IMenuProvider)
        *Service = NewServiceProvider<TMenuProvider>(manager, Plugin);
    else if (IID == IID_ITabbedMenuProvider)
        *Service = NewServiceProvider<TTabbedMenuProvider>(manager, Plugin);
    else if (IID == IID_IDBQueryProvider)
        *Service = NewServiceProvider<TDBQueryProvider>(manager, Plugin);
    else if (IID == IID_IXLSReadWriteProvider)
        *Service = NewServiceProvider<TXLSReadWriteProvider>(manager, Plugin);
    else if (IID == IID_IPluginFormProvider)
        *Service = NewServiceProvider<TPluginFormProvider>(manager, Plugin);
    // Service was set to null at the start, so an id that matches no branch gives false and a null
    // pointer.
    return *Service != nullptr;
}

void TdmData::ResolvePluginValue(const QString &Name, QString &Value, int &Result)
{
    Result = 0;
    // The name is lower-cased once, so the names compared below must be written in lower case or
    // they can never match.
    const QString name = Name.toLower();
    if (name == QLatin1String("const:catalog-company-name"))
        Value = AppConst->CompanyDetailByName(QStringLiteral("company_name"));
    else if (name == QLatin1String("const:catalog-company-inn"))
        Value = AppConst->CompanyDetailByName(QStringLiteral("company_inn"));
    else if (name == QLatin1String("const:catalog-app-path"))
        Value = AppDir;
    else if (name == QLatin1String("const:catalog-data-userini"))
        Value = UserIniDir;
    else if (name == QLatin1String("const:catalog-pictire-path"))
        Value = ProductImagesDir;
    else if (name == QLatin1String("const:client-email")) {
        // Without a customer the name still counts as known: Value becomes empty and Result is -1.
        const TCustomer *customer = GetCustomer();
        Value = customer ? customer->Email() : QString();
    } else
        return;
    Result = -1;
}

// Notifications need no action here; the method exists because RegisterServiceProvider is given a
// handler for them.
void TdmData::PluginNotify(const QString &) {}

int32_t TdmData::QueryInterface(const TGUID &, void **Obj)
{
    if (Obj)
        *Obj = nullptr;
    return E_NOINTERFACE;
}
