// Application constants: the catalog publisher's settings, the installation's local settings, the server endpoint,
// the catalog currency, the device identity and the server session, held by the one object AppConst.
#pragma once

#include <QString>
#include <array>

class TNativeQuery;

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
    void SetLocalValue(int Id, const QString &Value);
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
    // Company details of constants 201 to 219; Index 0 is constant 201.
    static constexpr int CompanyDetailCount = 19;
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
    // Rows of the registration window and customer card: 21 name, 23 phone, 24 city, 25 company, 26 tax number.
    int CustomerFieldRequired(int Id) const;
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
    // Keeps the catalog's server address and key (local constants 250 and 251, enciphered).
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
    void ReadCatalogValue(int Id, const QString &Stored);
    void ReadLocalValue(int Id, TNativeQuery &Query);
    void EnsureLocalDatabase();
    void WriteLocalValue(TNativeQuery &Query, int Id, const QString &Value);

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
