// Application constants: the catalog publisher's settings, the installation's local settings, the server endpoint,
// the catalog currency, the device identity and the server session, held by the one object AppConst.
#pragma once

#include <QString>
#include <array>

class TNativeQuery;

// Rows of the catalog's table "const" ("catalog.sqlite3"): each id holds one of the catalog publisher's settings.
// "enc" values are stored enciphered (DecryptStoredText), "plain" ones as text; a flag is on when its integer is 1.
// The ids are part of the catalog file format. The same number means something else among the local constants.
enum class TCatalogConst : int {
    Marker = 1,                           // enc text: the program's marker text in an authentic catalog
    ServerAddress = 100,                  // enc text: the supplier's server address ("/" is appended)
    ServerKey = 101,                      // enc text: the server key, sent as "pass" with every request
    FavoritesEnabled = 105,               // enc flag, off: the favourites list exists
    ContactTabEnabled = 106,              // enc flag, off: the contact tab is shown
    RelatedListCount = 107,               // enc integer, 1: number of related-product lists
    DocumentsTabEnabled = 108,            // enc flag, off: the documents tab is shown
    CatalogSearchSetting = 109,           // enc integer, -1 (unreadable: 0): search the catalog offers; sets SearchMode
    CatalogDate = 110,                    // plain text, empty: the catalog's date as shown
    FavoritesTitle = 111,                 // enc text, "Избранное"
    GeneralListTitle = 112,               // enc text, "Общий список товаров"
    DetailUsesPictureFrame = 113,         // plain flag, off: the product detail window shows the picture frame
    DetailUsesDescriptionFrame = 114,     // plain flag, off: the product detail window shows the description frame
    DetailCaptionTemplate = 115,          // enc text, "[@FNAME]": template of the product detail window's caption
    ProductOptionsEnabled = 116,          // enc flag, off: the add-to-cart dialog offers product options
    PackFieldFirst = 117,                 // enc integer, 0: 1 puts the pack quantity first in the add-to-cart dialog
    PicturesPerProduct = 118,             // enc integer, 3
    StartTab = 119,                       // enc integer, 0: 0 catalog, 1 information
    ProductListViewId = 120,              // enc integer, 0 (unreadable: -1): grid view of the product list
    CartViewId = 121,                     // enc integer, 0 (unreadable: -1): grid view of the cart
    OrderViewId = 122,                    // enc integer, 0 (unreadable: -1): grid view of the order window's lines
    RelatedListViewId = 123,              // enc integer, 0 (unreadable: -1): grid view of the related-product lists
    ProductListViewIds = 124,             // enc text, empty: comma-separated views offered in the product list
    WindowLayout = 130,                   // enc text, empty: the window layout string
    HideOutOfStock = 199,                 // enc flag, off
    CatalogTitle = 200,                   // enc text, "Демо каталог товаров"
    CompanyDetailFirst = 201,             // enc texts 201 to 219, empty: company details in the order of
    CompanyDetailLast = 219,              //   TAppConst::CompanyDetailNames ("company_name" ... "company_buh_post")
    AddressRequired = 250,                // enc integer, ShippingRequired: 1 or 2 an order needs a delivery address
    ContractRequired = 251,               // enc integer, 0: above 0 an order needs a contract when the customer has one
    RelatedListTitles = 270,              // enc text, empty: titles of the related-product lists, separated by "~"
    BannersEnabled = 280,                 // enc flag, off
    BannerInterval = 281,                 // enc integer, 15000: milliseconds between banners
    StartWithOnePack = 282,               // enc integer, 0 (unreadable: kept): 1 starts a new cart line at one pack
    KeepLoadedRows = 283,                 // enc flag, off: the product list keeps the rows loaded per category
    InStockOnly = 284,                    // enc flag, off: only products in stock may be ordered
    CategoriesIncludeSubcategories = 285, // enc flag, off
    BonusesEnabled = 286,                 // enc flag, off: customer bonuses may pay for orders
    MinOrderAmount = 287,                 // enc number, 0: smallest order sum
    GreyOutOfStock = 288,                 // enc flag, off: products without stock are drawn grey
    AskIfInCart = 289,                    // enc flag, off: ask before adding a product already in the cart
    MultipleCarts = 290,                  // enc integer, 1 (unreadable: kept): 1 the user may keep several carts
    QuickFilterSplitMode = 291,           // enc flag, off: the quick filter splits the search text into words
};

// Rows of the local database's table "const" ("orders.sqlite3"): the installation's settings. Stored as the catalog
// constants are ("enc" values with DecryptStoredText unless said otherwise). The ids are part of the local database's
// format. The same number means something else among the catalog constants.
enum class TLocalConst : int {
    SchemaVersion = 0,          // plain integer, 0: schema version of the local database (read at loading only)
    DatabaseKey = 1,            // text enciphered with an empty key: the per-database key of stored values
    LoginMode = 2,              // enc integer, 1: how customers log in ("auth_mode"; 1 login needed, 3 dealer login)
    PaymentRequired = 3,        // enc integer, 0: above 0 an order needs a payment method
    ShippingRequired = 4,       // enc integer, 0: above 0 an order needs a shipping method; sets AddressRequired too
    FixedCustomerId = 5,        // plain integer, 0: not 0 puts the installation in customer mode for that customer
    FixedDealerId = 6,          // plain integer, 0: not 0 (and no fixed customer) puts it in dealer mode
    RegistrationOff = 9,        // enc integer, 1: not 0 hides registration on the login window
    ClientDiscountAllowed = 10, // enc integer, 0: 1 shows the customer discount command
    CategoryVariantId = 11,     // enc integer, 0: catalog variant that limits the categories shown
    PriceField = 19,            // enc text, "FPRICE": price column of the products
    RequiredName = 21,          // plain integer, 0: 1 shows and requires the person's name at registration
    RequiredPhone = 23,         // plain integer, 0: the same for the phone
    RequiredCity = 24,          // plain integer, 0: the same for the city
    RequiredCompany = 25,       // plain integer, 0: the same for the company
    RequiredTaxNumber = 26,     // plain integer, 0: the same for the tax number
    LogoFile = 30,              // plain text, "logo.png"
    IconFile = 31,              // plain text, "mainicon.ico"
    PictureDownloadMode = 101,  // plain integer, 1: 0 never, 1 when a product is shown, 2 all at catalog update
    CurrentCustomerId = 102,    // plain integer, 0: the customer logged in (0 nobody)
    OwnDiscount = 104,          // plain number, 0: the customer's own discount (or markup) percent, "." separator
    CatalogHash = 200,          // plain text, empty: MD5 of the installed catalog package
    DeviceId = 201,             // plain integer, 0: the device id the server gave
    DeviceUid = 202,            // enc text, empty: the per-machine identifier
    ProgramHash = 203,          // plain text, empty: MD5 of the installed program package
    CountProducts = 204,        // enc integer, 1 (unreadable: kept): 1 computes product counts of the sections
    ShippingDateRequired = 210, // enc integer, 0: above 0 an order needs a shipping date
    SearchMode = 212,           // enc integer, 0 (unreadable: CatalogSearchSetting): 1 catalog filter, 2 full text
    SavedServerAddress = 250,   // enc text, empty: the catalog's server address, kept to fetch a missing catalog
    SavedServerKey = 251,       // enc text, empty: the same for the server key
};

// The row id of a constant, for SQL parameters and texts.
constexpr int ConstId(TCatalogConst Id)
{
    return static_cast<int>(Id);
}
constexpr int ConstId(TLocalConst Id)
{
    return static_cast<int>(Id);
}

class TAppConst
{
public:
    TAppConst();

    // Reads the local constants (creating the local base tables first when the database lacks them) and upgrades
    // the local database; true when an upgrade step ran.
    bool LoadLocalConst();
    // Reads the catalog constants and then the currency.
    void LoadCatalogConst();
    void LoadCurrency();
    // Brings the local database from Version to the newest schema, step by step; true when a step ran.
    bool UpgradeLocalDatabase(int Version);

    // Replaces local constant Id by Value (delete and insert in one transaction).
    void SetLocalValue(TLocalConst Id, const QString &Value);
    // Runs one statement without rows on the local database.
    void RunLocalSQL(const QString &Text);
    // Lower-case hex MD5 of session id, device uid, device id, device type and the task key.
    QString GetDevToken(const QString &TaskKey) const;

    // Catalog constants.
    bool CatalogAuthentic() const { return FCatalog.CatalogAuthentic; }
    const QString &ServerAddress() const { return FCatalog.ServerAddress; }
    const QString &ServerURL() const { return FCatalog.ServerURL; }
    const QString &ServerKey() const { return FCatalog.ServerKey; }
    bool FavoritesEnabled() const { return FCatalog.FavoritesEnabled; }
    bool ContactTabEnabled() const { return FCatalog.ContactTabEnabled; }
    int RelatedListCount() const { return FCatalog.RelatedListCount; }
    bool DocumentsTabEnabled() const { return FCatalog.DocumentsTabEnabled; }
    int CatalogSearchSetting() const { return FCatalog.CatalogSearchSetting; }
    const QString &CatalogDate() const { return FCatalog.CatalogDate; }
    const QString &FavoritesTitle() const { return FCatalog.FavoritesTitle; }
    const QString &GeneralListTitle() const { return FCatalog.GeneralListTitle; }
    bool DetailUsesPictureFrame() const { return FCatalog.DetailUsesPictureFrame; }
    bool DetailUsesDescriptionFrame() const { return FCatalog.DetailUsesDescriptionFrame; }
    const QString &DetailCaptionTemplate() const { return FCatalog.DetailCaptionTemplate; }
    bool ProductOptionsEnabled() const { return FCatalog.ProductOptionsEnabled; }
    int PackFieldFirst() const { return FCatalog.PackFieldFirst; }
    int PicturesPerProduct() const { return FCatalog.PicturesPerProduct; }
    int StartTab() const { return FCatalog.StartTab; }
    int ProductListViewId() const { return FCatalog.ProductListViewId; }
    int CartViewId() const { return FCatalog.CartViewId; }
    int OrderViewId() const { return FCatalog.OrderViewId; }
    int RelatedListViewId() const { return FCatalog.RelatedListViewId; }
    const QString &ProductListViewIds() const { return FCatalog.ProductListViewIds; }
    const QString &WindowLayout() const { return FCatalog.WindowLayout; }
    const QString &WindowLayoutHash() const { return FCatalog.WindowLayoutHash; }
    bool HideOutOfStock() const { return FCatalog.HideOutOfStock; }
    const QString &CatalogTitle() const { return FCatalog.CatalogTitle; }
    // Company details of the catalog constants CompanyDetailFirst to CompanyDetailLast; Index 0 is the first.
    static constexpr int CompanyDetailCount =
        ConstId(TCatalogConst::CompanyDetailLast) - ConstId(TCatalogConst::CompanyDetailFirst) + 1;
    static const std::array<const char *, CompanyDetailCount> CompanyDetailNames; // "company_name", ...
    QString CompanyDetail(int Index) const;
    // The detail whose name is one of CompanyDetailNames; empty for another name.
    QString CompanyDetailByName(const QString &Name) const;
    int AddressRequired() const { return FCatalog.AddressRequired; }
    int ContractRequired() const { return FCatalog.ContractRequired; }
    const QString &RelatedListTitles() const { return FCatalog.RelatedListTitles; }
    bool BannersEnabled() const { return FCatalog.BannersEnabled; }
    int BannerInterval() const { return FCatalog.BannerInterval; }
    int StartWithOnePack() const { return FCatalog.StartWithOnePack; }
    bool KeepLoadedRows() const { return FCatalog.KeepLoadedRows; }
    bool InStockOnly() const { return FCatalog.InStockOnly; }
    bool CategoriesIncludeSubcategories() const { return FCatalog.CategoriesIncludeSubcategories; }
    bool BonusesEnabled() const { return FCatalog.BonusesEnabled; }
    double MinOrderAmount() const { return FCatalog.MinOrderAmount; }
    bool GreyOutOfStock() const { return FCatalog.GreyOutOfStock; }
    bool AskIfInCart() const { return FCatalog.AskIfInCart; }
    int MultipleCarts() const { return FCatalog.MultipleCarts; }
    bool QuickFilterSplitMode() const { return FCatalog.QuickFilterSplitMode; }

    // Currency of the catalog.
    int CurrencyId() const { return FCatalog.CurrencyId; }
    const QString &CurrencyName() const { return FCatalog.CurrencyName; }
    const QString &CurrencyCode() const { return FCatalog.CurrencyCode; }
    const QString &CurrencySymbol() const { return FCatalog.CurrencySymbol; }
    int CurrencyDecimals() const { return FCatalog.CurrencyDecimals; }

    // Local constants.
    int LoginMode() const { return FLoginMode; }
    int PaymentRequired() const { return FPaymentRequired; }
    int ShippingRequired() const { return FShippingRequired; }
    int FixedCustomerId() const { return FFixedCustomerId; }
    int FixedDealerId() const { return FFixedDealerId; }
    int RegistrationOff() const { return FRegistrationOff; }
    int ClientDiscountAllowed() const { return FClientDiscountAllowed; }
    int CategoryVariantId() const { return FCategoryVariantId; }
    const QString &PriceField() const { return FPriceField; }
    // Rows of the registration window and customer card: Id is one of RequiredName ... RequiredTaxNumber (else 0).
    int CustomerFieldRequired(TLocalConst Id) const;
    const QString &LogoFile() const { return FLogoFile; }
    const QString &IconFile() const { return FIconFile; }
    int PictureDownloadMode() const { return FPictureDownloadMode; }
    int CurrentCustomerId() const { return FCurrentCustomerId; }
    double OwnDiscount() const { return FOwnDiscount; }
    const QString &CatalogHash() const { return FCatalogHash; }
    int DeviceId() const { return FDeviceId; }
    const QString &DeviceUid() const { return FDeviceUid; }
    const QString &ProgramHash() const { return FProgramHash; }
    int CountProducts() const { return FCountProducts; }
    int ShippingDateRequired() const { return FShippingDateRequired; }
    int SearchMode() const { return FSearchMode; }
    const QString &SavedServerAddress() const { return FSavedServerAddress; }
    const QString &SavedServerKey() const { return FSavedServerKey; }

    // Memory-only values.
    const QString &StockField() const { return FStockField; }
    const QString &SessionId() const { return FSessionId; }
    const QString &DeviceType() const { return FDeviceType; }
    int CurrentCart() const { return FCurrentCart; }
    int SelectedCategoryId() const { return FSelectedCategoryId; }
    int SelectedProductId() const { return FSelectedProductId; }
    const QString &AddToCartCaptionTemplate() const { return FAddToCartCaptionTemplate; }
    bool AddToCartCompact() const { return false; }

    // Write-through setters: each stores the value as a local constant when it changed.
    void SetOwnDiscount(double Value);
    void SetDeviceId(int Value);
    void SetDeviceUid(const QString &Value);
    void SetSearchMode(int Value);
    void SetCalcCategoryTree(int Value);
    void SetImageDownloadMode(int Value);
    void SetCatalogHash(const QString &Value);
    // Keeps the catalog's server address and key (local constants SavedServerAddress and SavedServerKey).
    void SetSavedServer(const QString &Address, const QString &Key);

    // Memory-only setters.
    // The server address (trimmed, "/" appended) and key; loading the catalog constants sets them too.
    void SetServerAddress(const QString &Value);
    void SetServerKey(const QString &Value) { FCatalog.ServerKey = Value; }
    void SetCurrentCart(int OrderId) { FCurrentCart = OrderId; }
    void SetFixedCustomerId(int Value) { FFixedCustomerId = Value; }
    void SetFixedDealerId(int Value) { FFixedDealerId = Value; }
    void SetSessionId(const QString &Value) { FSessionId = Value; }
    void SetCurrentCustomerId(int Value) { FCurrentCustomerId = Value; }
    void SetWindowLayout(const QString &Value);
    void SetPriceField(const QString &Value) { FPriceField = Value; }
    void SetStockField(const QString &Value) { FStockField = Value; }
    void SetCategoryVariantId(int Value) { FCategoryVariantId = Value; }
    void SetKeepLoadedRows(bool Value) { FCatalog.KeepLoadedRows = Value; }
    void SetSelectedCategoryId(int Value) { FSelectedCategoryId = Value; }
    void SetSelectedProductId(int Value) { FSelectedProductId = Value; }

private:
    void ReadCatalogValue(TCatalogConst Id, const QString &Stored, TNativeQuery &Query);
    void ReadLocalValue(TLocalConst Id, TNativeQuery &Query);
    void EnsureLocalDatabase();
    void WriteLocalValue(TNativeQuery &Query, TLocalConst Id, const QString &Value);

    // The values read from the catalog; each catalog load starts again from these defaults, so that a new catalog
    // never inherits a setting of the one it replaced.
    struct TCatalogValues {
        bool CatalogAuthentic = false;
        QString ServerAddress;
        QString ServerURL;
        QString ServerKey;
        bool FavoritesEnabled = false;
        bool ContactTabEnabled = false;
        int RelatedListCount = 1;
        bool DocumentsTabEnabled = false;
        int CatalogSearchSetting = -1;
        QString CatalogDate;
        QString FavoritesTitle = QStringLiteral("Избранное");
        QString GeneralListTitle = QStringLiteral("Общий список товаров");
        bool DetailUsesPictureFrame = false;
        bool DetailUsesDescriptionFrame = false;
        QString DetailCaptionTemplate = QStringLiteral("[@FNAME]");
        bool ProductOptionsEnabled = false;
        int PackFieldFirst = 0;
        int PicturesPerProduct = 3;
        int StartTab = 0;
        int ProductListViewId = 0;
        int CartViewId = 0;
        int OrderViewId = 0;
        int RelatedListViewId = 0;
        QString ProductListViewIds;
        QString WindowLayout;
        QString WindowLayoutHash;
        bool HideOutOfStock = false;
        QString CatalogTitle = QStringLiteral("Демо каталог товаров");
        std::array<QString, CompanyDetailCount> CompanyDetails;
        int AddressRequired = 0;
        int ContractRequired = 0;
        QString RelatedListTitles;
        bool BannersEnabled = false;
        int BannerInterval = 15000;
        int StartWithOnePack = 0;
        bool KeepLoadedRows = false;
        bool InStockOnly = false;
        bool CategoriesIncludeSubcategories = false;
        bool BonusesEnabled = false;
        double MinOrderAmount = 0;
        bool GreyOutOfStock = false;
        bool AskIfInCart = false;
        int MultipleCarts = 1;
        bool QuickFilterSplitMode = false;

        int CurrencyId = 0;
        QString CurrencyName;
        QString CurrencyCode;
        QString CurrencySymbol = QStringLiteral(" р.");
        int CurrencyDecimals = 2;
    };
    void ResetCatalogValues();

    TCatalogValues FCatalog;

    int FLoginMode = 1;
    int FPaymentRequired = 0;
    int FShippingRequired = 0;
    int FFixedCustomerId = 0;
    int FFixedDealerId = 0;
    int FRegistrationOff = 1;
    int FClientDiscountAllowed = 0;
    int FCategoryVariantId = 0;
    QString FPriceField;
    std::array<int, 5> FCustomerFieldRequired{};
    QString FLogoFile;
    QString FIconFile;
    int FPictureDownloadMode = 1;
    int FCurrentCustomerId = 0;
    double FOwnDiscount = 0;
    QString FCatalogHash;
    int FDeviceId = 0;
    QString FDeviceUid;
    QString FProgramHash;
    int FCountProducts = 1;
    int FShippingDateRequired = 0;
    int FSearchMode = 0;
    QString FSavedServerAddress;
    QString FSavedServerKey;

    QString FStockField;
    QString FSessionId;
    QString FDeviceType;
    int FCurrentCart = 0;
    int FSelectedCategoryId = -1;
    int FSelectedProductId = -1;
    QString FAddToCartCaptionTemplate;
};

// The program's one set of application constants, created with its defaults before any window.
extern TAppConst *const AppConst;
