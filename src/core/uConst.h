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
    bool CatalogAuthentic() const { return FCatalogAuthentic; }
    const QString &ServerAddress() const { return FServerAddress; }
    const QString &ServerURL() const { return FServerURL; }
    const QString &ServerKey() const { return FServerKey; }
    bool FavoritesEnabled() const { return FFavoritesEnabled; }
    bool ContactTabEnabled() const { return FContactTabEnabled; }
    int RelatedListCount() const { return FRelatedListCount; }
    bool DocumentsTabEnabled() const { return FDocumentsTabEnabled; }
    int CatalogSearchSetting() const { return FCatalogSearchSetting; }
    const QString &CatalogDate() const { return FCatalogDate; }
    const QString &FavoritesTitle() const { return FFavoritesTitle; }
    const QString &GeneralListTitle() const { return FGeneralListTitle; }
    bool DetailUsesPictureFrame() const { return FDetailUsesPictureFrame; }
    bool DetailUsesDescriptionFrame() const { return FDetailUsesDescriptionFrame; }
    const QString &DetailCaptionTemplate() const { return FDetailCaptionTemplate; }
    bool ProductOptionsEnabled() const { return FProductOptionsEnabled; }
    int PackFieldFirst() const { return FPackFieldFirst; }
    int PicturesPerProduct() const { return FPicturesPerProduct; }
    int StartTab() const { return FStartTab; }
    int ProductListViewId() const { return FProductListViewId; }
    int CartViewId() const { return FCartViewId; }
    int OrderViewId() const { return FOrderViewId; }
    int RelatedListViewId() const { return FRelatedListViewId; }
    const QString &ProductListViewIds() const { return FProductListViewIds; }
    const QString &WindowLayout() const { return FWindowLayout; }
    const QString &WindowLayoutHash() const { return FWindowLayoutHash; }
    bool HideOutOfStock() const { return FHideOutOfStock; }
    const QString &CatalogTitle() const { return FCatalogTitle; }
    // Company details of constants 201 to 219; Index 0 is constant 201.
    static constexpr int CompanyDetailCount = 19;
    static const std::array<const char *, CompanyDetailCount> CompanyDetailNames; // "company_name", ...
    QString CompanyDetail(int Index) const;
    // The detail whose name is one of CompanyDetailNames; empty for another name.
    QString CompanyDetailByName(const QString &Name) const;
    int AddressRequired() const { return FAddressRequired; }
    int ContractRequired() const { return FContractRequired; }
    const QString &RelatedListTitles() const { return FRelatedListTitles; }
    bool BannersEnabled() const { return FBannersEnabled; }
    int BannerInterval() const { return FBannerInterval; }
    int StartWithOnePack() const { return FStartWithOnePack; }
    bool KeepLoadedRows() const { return FKeepLoadedRows; }
    bool InStockOnly() const { return FInStockOnly; }
    bool CategoriesIncludeSubcategories() const { return FCategoriesIncludeSubcategories; }
    bool BonusesEnabled() const { return FBonusesEnabled; }
    double MinOrderAmount() const { return FMinOrderAmount; }
    bool GreyOutOfStock() const { return FGreyOutOfStock; }
    bool AskIfInCart() const { return FAskIfInCart; }
    int MultipleCarts() const { return FMultipleCarts; }
    bool QuickFilterSplitMode() const { return FQuickFilterSplitMode; }

    // Currency of the catalog.
    int CurrencyId() const { return FCurrencyId; }
    const QString &CurrencyName() const { return FCurrencyName; }
    const QString &CurrencyCode() const { return FCurrencyCode; }
    const QString &CurrencySymbol() const { return FCurrencySymbol; }
    int CurrencyDecimals() const { return FCurrencyDecimals; }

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
    void SetServerKey(const QString &Value) { FServerKey = Value; }
    void SetCurrentCart(int OrderId) { FCurrentCart = OrderId; }
    void SetFixedCustomerId(int Value) { FFixedCustomerId = Value; }
    void SetFixedDealerId(int Value) { FFixedDealerId = Value; }
    void SetSessionId(const QString &Value) { FSessionId = Value; }
    void SetCurrentCustomerId(int Value) { FCurrentCustomerId = Value; }
    void SetWindowLayout(const QString &Value);
    void SetPriceField(const QString &Value) { FPriceField = Value; }
    void SetStockField(const QString &Value) { FStockField = Value; }
    void SetCategoryVariantId(int Value) { FCategoryVariantId = Value; }
    void SetKeepLoadedRows(bool Value) { FKeepLoadedRows = Value; }
    void SetSelectedCategoryId(int Value) { FSelectedCategoryId = Value; }
    void SetSelectedProductId(int Value) { FSelectedProductId = Value; }

private:
    void ReadCatalogValue(int Id, const QString &Stored);
    void ReadLocalValue(int Id, TNativeQuery &Query);
    void EnsureLocalDatabase();
    void WriteLocalValue(TNativeQuery &Query, int Id, const QString &Value);

    bool FCatalogAuthentic = false;
    QString FServerAddress;
    QString FServerURL;
    QString FServerKey;
    bool FFavoritesEnabled = false;
    bool FContactTabEnabled = false;
    int FRelatedListCount = 1;
    bool FDocumentsTabEnabled = false;
    int FCatalogSearchSetting = -1;
    QString FCatalogDate;
    QString FFavoritesTitle;
    QString FGeneralListTitle;
    bool FDetailUsesPictureFrame = false;
    bool FDetailUsesDescriptionFrame = false;
    QString FDetailCaptionTemplate;
    bool FProductOptionsEnabled = false;
    int FPackFieldFirst = 0;
    int FPicturesPerProduct = 3;
    int FStartTab = 0;
    int FProductListViewId = 0;
    int FCartViewId = 0;
    int FOrderViewId = 0;
    int FRelatedListViewId = 0;
    QString FProductListViewIds;
    QString FWindowLayout;
    QString FWindowLayoutHash;
    bool FHideOutOfStock = false;
    QString FCatalogTitle;
    std::array<QString, CompanyDetailCount> FCompanyDetails;
    int FAddressRequired = 0;
    int FContractRequired = 0;
    QString FRelatedListTitles;
    bool FBannersEnabled = false;
    int FBannerInterval = 15000;
    int FStartWithOnePack = 0;
    bool FKeepLoadedRows = false;
    bool FInStockOnly = false;
    bool FCategoriesIncludeSubcategories = false;
    bool FBonusesEnabled = false;
    double FMinOrderAmount = 0;
    bool FGreyOutOfStock = false;
    bool FAskIfInCart = false;
    int FMultipleCarts = 1;
    bool FQuickFilterSplitMode = false;

    int FCurrencyId = 0;
    QString FCurrencyName;
    QString FCurrencyCode;
    QString FCurrencySymbol;
    int FCurrencyDecimals = 2;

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
