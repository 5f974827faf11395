// Application constants: reading the catalog and local const tables, write-through setters, the local database's
// creation and upgrade, and the device request token.
#include "core/uConst.h"

#include "BuildConstants.h"
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uDigest.h"
#include "core/uLocalQuery.h"
#include "core/uLocalSchema.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

namespace
{

const TResourceString sCreateFailed("uconst.screatefailed", "Не удалось создать локальную базу данных: %1");
const TResourceString sUpgradeFailed("uconst.supgradefailed",
                                     "Не удалось обновить локальную базу данных с версии %1 до версии %2: %3");

// Must stay defined above TheAppConst: its constructor reaches SetServerAddress, which uses this
// string, and objects of one source file are initialised in the order of their definitions.
const QString ExchangeRoute = QStringLiteral("index.php?route=update/exchange2");

// The deciphered integer of a stored value, or Fallback when it does not decipher to a decimal number.
int EncInt(const QString &Stored, int Fallback)
{
    // A stored value that cannot be deciphered comes back as an empty text, which toInt rejects,
    // so damaged and non-numeric values both end in Fallback. The stored form of "3" gives 3, that
    // of "abc" gives Fallback.
    bool ok = false;
    const int value = DecryptStoredText(Stored).toInt(&ok);
    return ok ? value : Fallback;
}

bool EncFlag(const QString &Stored)
{
    // Only exactly 1 switches a flag on; 0, 2 and unreadable values all mean off.
    return EncInt(Stored, 0) == 1;
}

// Index of a registration/customer card row constant among RequiredName ... RequiredTaxNumber; -1 for other ids.
int CustomerFieldIndex(TLocalConst Id)
{
    // ReadLocalValue and CustomerFieldRequired both go through this mapping, so the numbers need
    // only agree with each other and fit the size of FCustomerFieldRequired. A new field needs a
    // case here and room in that array.
    switch (Id) {
    case TLocalConst::RequiredName:
        return 0;
    case TLocalConst::RequiredPhone:
        return 1;
    case TLocalConst::RequiredCity:
        return 2;
    case TLocalConst::RequiredCompany:
        return 3;
    case TLocalConst::RequiredTaxNumber:
        return 4;
    default:
        return -1;
    }
}

bool TableExists(TNativeQuery &Query, const QString &Table)
{
    // The comparison is case sensitive, so Table has to be spelled as in the create statement.
    // Column names, in contrast, are compared without regard to case.
    return OpenStatement(Query, "select name from sqlite_master where type='table' and name=?", {Table});
}

bool ColumnExists(TNativeQuery &Query, const QString &Table, const QString &Column)
{
    PrepareStatement(Query, QString("pragma table_info(%1)").arg(Table));
    for (Query.Open(); !Query.Eof(); Query.Next())
        if (Query.FieldByNameAsString("name").compare(Column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when what the upgrade statement adds is already in the database (the step ran before, in full or in part).
bool AlreadyApplied(TNativeQuery &Query, const QString &Statement)
{
    const LocalSchema::TSchemaObject object = LocalSchema::AddedObject(Statement);
    // A statement for which no added table is reported, such as one that only changes data, counts
    // as not applied and is run. It must therefore tolerate a repeated run.
    if (object.Table.isEmpty())
        return false;
    if (object.Column.isEmpty())
        return TableExists(Query, object.Table);
    // A statement with both a table and a column is judged by the column alone; the table may well
    // have existed before.
    return ColumnExists(Query, object.Table, object.Column);
}

} // namespace

// Entry i names the value of catalog constant CompanyDetailFirst + i. The order is tied to the ids
// stored in catalogs, so entries must not be sorted or inserted in the middle.
const std::array<const char *, TAppConst::CompanyDetailCount> TAppConst::CompanyDetailNames = {
    "company_name",      "company_addr",      "company_phone",    "company_email",   "company_www",
    "company_name_full", "company_addr_yur",  "company_inn",      "company_kpp",     "company_ogrn",
    "company_okpo",      "company_bank_name", "company_bank_bik", "company_bank_ks", "company_bank_rs",
    "company_bos_name",  "company_bos_post",  "company_buh_name", "company_buh_post"};

TAppConst::TAppConst()
    : FPriceField("FPRICE"), FLogoFile("logo.png"), FIconFile("mainicon.ico"), FStockField("fstate"),
      FDeviceType("WINDOWS"),
      FAddToCartCaptionTemplate(
          "<body bgcolor=\"clwhite\"><br><p align=\"center\"><font size=\"2\"><b>[@FNAME]</b></font></p><br></body>")
{
    // Runs in the body, when all members have their initial values, because it copies
    // FShippingRequired into the catalog values.
    ResetCatalogValues();
}

void TAppConst::ResetCatalogValues()
{
    // Only the catalog's values are replaced. Local constants, FSearchMode among them, survive a
    // change of catalog.
    FCatalog = TCatalogValues();
    // Without its own row the address requirement follows the shipping requirement of the local constants.
    FCatalog.AddressRequired = FShippingRequired;
    // Even without an address ServerURL is not left empty: it then holds just the exchange route.
    // Test ServerAddress, not ServerURL, to learn whether a server is configured.
    SetServerAddress(QString());
}

QString TAppConst::CompanyDetail(int Index) const
{
    // An index out of range gives an empty text, the same as a detail the catalog does not fill
    // in.
    return Index >= 0 && Index < CompanyDetailCount ? FCatalog.CompanyDetails[std::size_t(Index)] : QString();
}

QString TAppConst::CompanyDetailByName(const QString &Name) const
{
    // Names are compared without regard to case, and an unknown name gives an empty text, so the
    // caller cannot tell it from an empty detail.
    for (int i = 0; i < CompanyDetailCount; ++i)
        if (Name.compare(QLatin1String(CompanyDetailNames[std::size_t(i)]), Qt::CaseInsensitive) == 0)
            return FCatalog.CompanyDetails[std::size_t(i)];
    return QString();
}

int TAppConst::CustomerFieldRequired(TLocalConst Id) const
{
    const int index = CustomerFieldIndex(Id);
    // Ids that are not customer fields report 0 rather than raising an error.
    return index < 0 ? 0 : FCustomerFieldRequired[std::size_t(index)];
}

void TAppConst::SetServerAddress(const QString &Value)
{
    // The address is kept trimmed and with one closing slash added if needed, so the route can be
    // appended directly: " host/shop " becomes "host/shop/" and the URL
    // "host/shop/index.php?route=update/exchange2". An empty address gets no slash.
    FCatalog.ServerAddress = Value.trimmed();
    if (!FCatalog.ServerAddress.isEmpty() && !FCatalog.ServerAddress.endsWith('/'))
        FCatalog.ServerAddress += '/';
    FCatalog.ServerURL = FCatalog.ServerAddress + ExchangeRoute;
}

void TAppConst::SetWindowLayout(const QString &Value)
{
    FCatalog.WindowLayout = Value;
    // Text and hash change only together here; setting WindowLayout elsewhere would leave the hash
    // describing the old layout.
    FCatalog.WindowLayoutHash = Md5Hex(Value.toUtf8());
}

// ---- catalog constants ------------------------------------------------------------------------------------------

void TAppConst::LoadCatalogConst()
{
    // A catalog without the marker row is not authentic, and a row the catalog lacks holds its default, whatever an
    // earlier catalog said.
    ResetCatalogValues();
    // Call this after LoadLocalConst: the defaults just set and the search mode case in
    // ReadCatalogValue both build on local constants.
    auto query = NewCatalogQuery();
    PrepareStatement(*query, "select _id, fvalue from const order by _id");
    for (query->Open(); !query->Eof(); query->Next())
        ReadCatalogValue(TCatalogConst(query->AsInteger(0)), query->AsString(1), *query);
    // The query over the const table is released before LoadCurrency makes a query of its own.
    query.reset();
    LoadCurrency();
}

void TAppConst::ReadCatalogValue(TCatalogConst Id, const QString &Stored, TNativeQuery &Query)
{
    // The id range is mapped onto the array by subtraction: CompanyDetailFirst + 2 fills index 2,
    // which CompanyDetailNames calls company_phone. The range must not span more ids than
    // CompanyDetailCount.
    if (Id >= TCatalogConst::CompanyDetailFirst && Id <= TCatalogConst::CompanyDetailLast) {
        FCatalog.CompanyDetails[std::size_t(ConstId(Id) - ConstId(TCatalogConst::CompanyDetailFirst))] =
            DecryptStoredText(Stored);
        return;
    }
    switch (Id) {
    case TCatalogConst::Marker:
        // The marker counts only when its deciphered text equals the build's text exactly. Without
        // the row, or with an unreadable one, CatalogAuthentic keeps the default set by the reset.
        FCatalog.CatalogAuthentic = DecryptStoredText(Stored) == QString::fromUtf8(BuildConstants::MarkerText);
        break;
    case TCatalogConst::ServerAddress:
        // Goes through the setter so that ServerURL is rebuilt along with the address.
        SetServerAddress(DecryptStoredText(Stored));
        break;
    case TCatalogConst::ServerKey:
        FCatalog.ServerKey = DecryptStoredText(Stored);
        break;
    case TCatalogConst::FavoritesEnabled:
        FCatalog.FavoritesEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::ContactTabEnabled:
        FCatalog.ContactTabEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::RelatedListCount:
        FCatalog.RelatedListCount = EncInt(Stored, 1);
        break;
    case TCatalogConst::DocumentsTabEnabled:
        FCatalog.DocumentsTabEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::CatalogSearchSetting:
        FCatalog.CatalogSearchSetting = EncInt(Stored, 0);
        // The catalog can switch searching off, and it supplies the mode when the local one is 0.
        // Catalog 0 with local 2 gives 0; catalog 1 with local 0 gives 1; catalog 1 with local 2
        // leaves 2. Only the value in memory changes, the local row is not written.
        if (FCatalog.CatalogSearchSetting == 0 || FSearchMode == 0)
            FSearchMode = FCatalog.CatalogSearchSetting;
        break;
    case TCatalogConst::CatalogDate:
        // Stored as plain text, unlike most neighbouring values, so it is taken as it is.
        FCatalog.CatalogDate = Stored;
        break;
    case TCatalogConst::DetailUsesPictureFrame:
        // This row and the next hold plain numbers; EncFlag would fail to decipher them and always
        // give false.
        FCatalog.DetailUsesPictureFrame = Query.AsInteger(1) == 1;
        break;
    case TCatalogConst::DetailUsesDescriptionFrame:
        FCatalog.DetailUsesDescriptionFrame = Query.AsInteger(1) == 1;
        break;
    case TCatalogConst::FavoritesTitle:
        FCatalog.FavoritesTitle = DecryptStoredText(Stored);
        break;
    case TCatalogConst::GeneralListTitle:
        FCatalog.GeneralListTitle = DecryptStoredText(Stored);
        break;
    case TCatalogConst::DetailCaptionTemplate:
        FCatalog.DetailCaptionTemplate = DecryptStoredText(Stored);
        break;
    case TCatalogConst::ProductOptionsEnabled:
        FCatalog.ProductOptionsEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::PackFieldFirst:
        FCatalog.PackFieldFirst = EncInt(Stored, 0);
        break;
    case TCatalogConst::PicturesPerProduct:
        FCatalog.PicturesPerProduct = EncInt(Stored, 3);
        break;
    case TCatalogConst::StartTab:
        FCatalog.StartTab = EncInt(Stored, 0);
        break;
    case TCatalogConst::ProductListViewId:
        // The view ids fall back to -1 rather than 0 when unreadable, so a damaged value is not
        // mistaken for view 0.
        FCatalog.ProductListViewId = EncInt(Stored, -1);
        break;
    case TCatalogConst::CartViewId:
        FCatalog.CartViewId = EncInt(Stored, -1);
        break;
    case TCatalogConst::OrderViewId:
        FCatalog.OrderViewId = EncInt(Stored, -1);
        break;
    case TCatalogConst::RelatedListViewId:
        FCatalog.RelatedListViewId = EncInt(Stored, -1);
        break;
    case TCatalogConst::ProductListViewIds:
        FCatalog.ProductListViewIds = DecryptStoredText(Stored);
        break;
    case TCatalogConst::WindowLayout:
        // Goes through the setter to keep WindowLayoutHash in step.
        SetWindowLayout(DecryptStoredText(Stored));
        break;
    case TCatalogConst::HideOutOfStock:
        FCatalog.HideOutOfStock = EncFlag(Stored);
        break;
    case TCatalogConst::CatalogTitle:
        FCatalog.CatalogTitle = DecryptStoredText(Stored);
        break;
    case TCatalogConst::AddressRequired:
        // The fallback is the value the reset took from the shipping requirement, so an unreadable
        // row behaves like a missing one.
        FCatalog.AddressRequired = EncInt(Stored, FCatalog.AddressRequired);
        break;
    case TCatalogConst::ContractRequired:
        FCatalog.ContractRequired = EncInt(Stored, 0);
        break;
    case TCatalogConst::RelatedListTitles:
        FCatalog.RelatedListTitles = DecryptStoredText(Stored);
        break;
    case TCatalogConst::BannersEnabled:
        FCatalog.BannersEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::BannerInterval:
        FCatalog.BannerInterval = EncInt(Stored, 15000);
        break;
    case TCatalogConst::StartWithOnePack:
        // The fallback is the field itself, which still holds its default after the reset.
        FCatalog.StartWithOnePack = EncInt(Stored, FCatalog.StartWithOnePack);
        break;
    case TCatalogConst::KeepLoadedRows:
        FCatalog.KeepLoadedRows = EncFlag(Stored);
        break;
    case TCatalogConst::InStockOnly:
        FCatalog.InStockOnly = EncFlag(Stored);
        break;
    case TCatalogConst::CategoriesIncludeSubcategories:
        FCatalog.CategoriesIncludeSubcategories = EncFlag(Stored);
        break;
    case TCatalogConst::BonusesEnabled:
        FCatalog.BonusesEnabled = EncFlag(Stored);
        break;
    case TCatalogConst::MinOrderAmount:
        // An amount may have a fraction, so the deciphered text is parsed as a floating-point
        // number instead of going through EncInt.
        FCatalog.MinOrderAmount = StrToFloatAny(DecryptStoredText(Stored));
        break;
    case TCatalogConst::GreyOutOfStock:
        FCatalog.GreyOutOfStock = EncFlag(Stored);
        break;
    case TCatalogConst::AskIfInCart:
        FCatalog.AskIfInCart = EncFlag(Stored);
        break;
    case TCatalogConst::MultipleCarts:
        FCatalog.MultipleCarts = EncInt(Stored, FCatalog.MultipleCarts);
        break;
    case TCatalogConst::QuickFilterSplitMode:
        FCatalog.QuickFilterSplitMode = EncFlag(Stored);
        break;
    default:
        break;
    }
}

void TAppConst::LoadCurrency()
{
    auto query = NewCatalogQuery();
    // The catalog's base currency is the active one whose rate is 1. Without such a row the
    // currency fields keep their defaults from the reset.
    if (!OpenStatement(*query, "SELECT  _id, fname,fcode ,fsymbol_righ,fdecimal_place FROM currency where fstatus=1 "
                               "and fvalue = 1 limit 1"))
        return;
    FCatalog.CurrencyId = query->AsInteger(0);
    FCatalog.CurrencyName = query->AsString(1);
    FCatalog.CurrencyCode = query->AsString(2);
    FCatalog.CurrencySymbol = query->AsString(3);
    FCatalog.CurrencyDecimals = query->AsInteger(4);
}

// ---- local constants --------------------------------------------------------------------------------------------

bool TAppConst::LoadLocalConst()
{
    EnsureLocalDatabase();
    // Stays 0 when the table has no version row, and UpgradeLocalDatabase then does nothing.
    int schemaVersion = 0;
    {
        // The block ends the life of this query before the upgrade starts, because SQLite can
        // refuse to change tables that a statement is still reading.
        auto query = NewOrdersQuery();
        PrepareStatement(*query, "select _id, fvalue from const order by _id");
        for (query->Open(); !query->Eof(); query->Next()) {
            const TLocalConst id = TLocalConst(query->AsInteger(0));
            if (id == TLocalConst::SchemaVersion)
                schemaVersion = query->AsInteger(1);
            else
                ReadLocalValue(id, *query);
        }
    }
    // The values were read before the upgrade, so rows that a step adds or changes are not in the
    // fields yet. True tells the caller that at least one step ran.
    return UpgradeLocalDatabase(schemaVersion);
}

void TAppConst::ReadLocalValue(TLocalConst Id, TNativeQuery &Query)
{
    const QString stored = Query.AsString(1);
    // These rows hold plain numbers and are sorted out before the switch, which therefore has no
    // cases for them.
    if (const int field = CustomerFieldIndex(Id); field >= 0) {
        FCustomerFieldRequired[std::size_t(field)] = Query.AsInteger(1);
        return;
    }
    switch (Id) {
    case TLocalConst::DatabaseKey:
        SetStoredValueKey(DecryptText(stored, QString()));
        break;
    case TLocalConst::LoginMode:
        FLoginMode = EncInt(stored, 1);
        break;
    case TLocalConst::PaymentRequired:
        FPaymentRequired = EncInt(stored, 0);
        break;
    case TLocalConst::ShippingRequired:
        FShippingRequired = EncInt(stored, 0);
        // Keeps the address requirement in line with a shipping requirement read just now; the
        // AddressRequired row of a catalog loaded later replaces it.
        FCatalog.AddressRequired = FShippingRequired;
        break;
    case TLocalConst::FixedCustomerId:
        FFixedCustomerId = Query.AsInteger(1);
        break;
    case TLocalConst::FixedDealerId:
        FFixedDealerId = Query.AsInteger(1);
        break;
    case TLocalConst::RegistrationOff:
        // An unreadable value counts as 1 here, while the requirement flags around it fall back to
        // 0.
        FRegistrationOff = EncInt(stored, 1);
        break;
    case TLocalConst::ClientDiscountAllowed:
        FClientDiscountAllowed = EncInt(stored, 0);
        break;
    case TLocalConst::CategoryVariantId:
        FCategoryVariantId = EncInt(stored, 0);
        break;
    case TLocalConst::PriceField: {
        // The price column is spliced into product statements: an unreadable value keeps the default column.
        const QString field = DecryptStoredText(stored);
        FPriceField = field.isEmpty() ? QStringLiteral("FPRICE") : field;
        break;
    }
    case TLocalConst::LogoFile:
        FLogoFile = stored;
        break;
    case TLocalConst::IconFile:
        FIconFile = stored;
        break;
    case TLocalConst::PictureDownloadMode:
        FPictureDownloadMode = Query.AsInteger(1);
        break;
    case TLocalConst::CurrentCustomerId:
        FCurrentCustomerId = Query.AsInteger(1);
        break;
    case TLocalConst::OwnDiscount:
        // The number is plain text, written by SetOwnDiscount with a dot as decimal separator.
        FOwnDiscount = StrToFloatAny(stored);
        break;
    case TLocalConst::CatalogHash:
        FCatalogHash = stored;
        break;
    case TLocalConst::DeviceId:
        FDeviceId = Query.AsInteger(1);
        break;
    case TLocalConst::DeviceUid:
        FDeviceUid = DecryptStoredText(stored);
        break;
    case TLocalConst::ProgramHash:
        FProgramHash = stored;
        break;
    case TLocalConst::CountProducts:
        // An unreadable value leaves the setting as it was.
        FCountProducts = EncInt(stored, FCountProducts);
        break;
    case TLocalConst::ShippingDateRequired:
        FShippingDateRequired = EncInt(stored, 0);
        break;
    case TLocalConst::SearchMode:
        // When the local mode is unreadable, the setting of the catalog loaded so far is used, or
        // its default before any catalog was loaded.
        FSearchMode = EncInt(stored, FCatalog.CatalogSearchSetting);
        break;
    case TLocalConst::SavedServerAddress:
        FSavedServerAddress = DecryptStoredText(stored);
        break;
    case TLocalConst::SavedServerKey:
        FSavedServerKey = DecryptStoredText(stored);
        break;
    default:
        break;
    }
}

// A new local database (or one without the settings table) gets the base tables of schema version 1; the upgrade
// then brings it to the newest version. The creation runs in one transaction, so a failure leaves nothing behind.
void TAppConst::EnsureLocalDatabase()
{
    auto query = NewOrdersQuery();
    // The const table alone decides whether the base schema is present; the other base tables are
    // not checked.
    if (TableExists(*query, "const"))
        return;
    try {
        InTransaction(*query, [&] {
            for (const QString &statement : LocalSchema::BaseSchemaStatements())
                ExecStatement(*query, statement);
        });
    } catch (const Exception &e) {
        // Rethrown with a translated sentence around the database's own message, so the caller can
        // show it as it is.
        throw EDatabaseError(sCreateFailed.Text().arg(e.Message()));
    }
}

bool TAppConst::UpgradeLocalDatabase(int Version)
{
    // Covers a missing version (0), an up-to-date database, and one with a higher version than
    // this program knows, which is left unchanged.
    if (Version <= 0 || Version >= LocalSchema::NewestVersion)
        return false;
    bool ran = false;
    int current = Version;
    auto query = NewOrdersQuery();
    for (const LocalSchema::TUpgradeStep &step : LocalSchema::UpgradeSteps()) {
        // Steps form a chain and must be listed in ascending order. From version 3, a step 2 to 3
        // is skipped, a step 3 to 4 runs and makes current 4, and a step 4 to 5 then matches. A
        // gap in the chain ends the upgrade without an error.
        if (step.From != current)
            continue;
        // A step runs whole or not at all; what an earlier, interrupted run already added is not added twice. A
        // failed step stops the upgrade with the version at the last step that succeeded.
        try {
            InTransaction(*query, [&] {
                for (const QString &statement : step.Statements)
                    if (!AlreadyApplied(*query, statement))
                        ExecStatement(*query, statement);
                // The version is written in the same transaction as the step's changes, so the
                // recorded version and the schema cannot drift apart.
                WriteLocalValue(*query, TLocalConst::SchemaVersion, QString::number(step.To));
            });
        } catch (const Exception &e) {
            // The error text is filled in last: each arg call replaces the lowest placeholder
            // left, so a "%2" inside an earlier inserted message would be taken for a placeholder.
            throw EDatabaseError(sUpgradeFailed.Text().arg(step.From).arg(step.To).arg(e.Message()));
        }
        current = step.To;
        ran = true;
    }
    return ran;
}

void TAppConst::WriteLocalValue(TNativeQuery &Query, TLocalConst Id, const QString &Value)
{
    // Deleting first makes the write work whether or not the row exists, and leaves one row per
    // id. Callers wrap the pair in a transaction, otherwise a failed insert would lose the old
    // value.
    ExecStatement(Query, "DELETE from const  where _id=? ", {ConstId(Id)});
    ExecStatement(Query, "INSERT  into const (_id,fvalue) values (?,?) ", {ConstId(Id), Value});
}

void TAppConst::SetLocalValue(TLocalConst Id, const QString &Value)
{
    auto query = NewOrdersQuery();
    // Value must already be in its stored form; enciphering is up to the setter, and has to match
    // how ReadLocalValue reads the same id.
    InTransaction(*query, [&] { WriteLocalValue(*query, Id, Value); });
}

void TAppConst::RunLocalSQL(const QString &Text)
{
    // The fields in memory are not refreshed: a statement that changes the const table shows up
    // only after the next LoadLocalConst.
    auto query = NewOrdersQuery();
    ExecStatement(*query, Text);
}

QString TAppConst::GetDevToken(const QString &TaskKey) const
{
    const QChar separator = QChar::fromLatin1(BuildConstants::TokenSeparator);
    // The order of the parts and the separator are part of the token: any change gives a different
    // hash. The separator also keeps neighbouring parts apart, so that "a1" with 2 and "a" with 12
    // do not join to the same text.
    const QString joined = FSessionId + separator + FDeviceUid + separator + QString::number(FDeviceId) + separator +
                           FDeviceType + separator + TaskKey;
    return Md5Hex(joined.toUtf8());
}

// ---- write-through setters: the value is stored first, so a failed write leaves the old value in memory ---------

void TAppConst::SetOwnDiscount(double Value)
{
    // An unchanged value costs no database write; the other setters below begin the same way.
    if (Value == FOwnDiscount)
        return;
    SetLocalValue(TLocalConst::OwnDiscount, FloatToStrDot(Value));
    FOwnDiscount = Value;
}

void TAppConst::SetDeviceId(int Value)
{
    if (Value == FDeviceId)
        return;
    // Written as a plain number because ReadLocalValue takes it with AsInteger.
    SetLocalValue(TLocalConst::DeviceId, QString::number(Value));
    FDeviceId = Value;
}

void TAppConst::SetDeviceUid(const QString &Value)
{
    if (Value == FDeviceUid)
        return;
    // Enciphered, as ReadLocalValue deciphers this row; the field itself keeps the plain text.
    SetLocalValue(TLocalConst::DeviceUid, EncryptStoredText(Value));
    FDeviceUid = Value;
}

void TAppConst::SetSearchMode(int Value)
{
    if (Value == FSearchMode)
        return;
    SetLocalValue(TLocalConst::SearchMode, EncryptStoredText(QString::number(Value)));
    FSearchMode = Value;
}

void TAppConst::SetCalcCategoryTree(int Value)
{
    if (Value == FCountProducts)
        return;
    // Enciphered although it is only a number, since the row is read back through EncInt.
    SetLocalValue(TLocalConst::CountProducts, EncryptStoredText(QString::number(Value)));
    FCountProducts = Value;
}

void TAppConst::SetImageDownloadMode(int Value)
{
    if (Value == FPictureDownloadMode)
        return;
    SetLocalValue(TLocalConst::PictureDownloadMode, QString::number(Value));
    FPictureDownloadMode = Value;
}

void TAppConst::SetCatalogHash(const QString &Value)
{
    if (Value == FCatalogHash)
        return;
    SetLocalValue(TLocalConst::CatalogHash, Value);
    FCatalogHash = Value;
}

void TAppConst::SetSavedServer(const QString &Address, const QString &Key)
{
    if (Address == FSavedServerAddress && Key == FSavedServerKey)
        return;
    auto query = NewOrdersQuery();
    // Address and key belong together, so both rows are written in one transaction: a failure
    // between them cannot pair a new address with an old key. The fields follow only after both
    // are stored.
    InTransaction(*query, [&] {
        WriteLocalValue(*query, TLocalConst::SavedServerAddress, EncryptStoredText(Address));
        WriteLocalValue(*query, TLocalConst::SavedServerKey, EncryptStoredText(Key));
    });
    FSavedServerAddress = Address;
    FSavedServerKey = Key;
}

static TAppConst TheAppConst;
// The pointer is valid from program start, but the object behind it is constructed during static
// initialisation. Static objects in other source files must not use AppConst in their
// constructors, as the order between files is not fixed.
TAppConst *const AppConst = &TheAppConst;
