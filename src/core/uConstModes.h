// The named values of the application constants that choose a mode: how customers log in, when pictures are
// downloaded, how the catalog is searched (TAppConst in core/uConst.h holds the constants themselves), and the kind of
// installation the fixed customer and dealer constants make (CustomerMode in core/uCustomer.h).
#pragma once

// Values of LoginMode: a customer must be logged in; dealer login (the dealer account is refreshed too).
enum TLoginModeValue : int { lmCustomerLogin = 1, lmDealerLogin = 3 };
// Values of PictureDownloadMode: never, when a product is shown, all at catalog update.
enum TPictureDownloadValue : int { pdNever = 0, pdOnShow = 1, pdAllAtUpdate = 2 };
// Values of SearchMode and CatalogSearchSetting (0: the catalog offers no search choice).
enum TSearchModeValue : int { smCatalogFilter = 1, smFullText = 2 };
// Values of CustomerMode: open installation, customer installation (a fixed customer), dealer installation.
enum TCustomerModeValue : int { cmOpen = 0, cmCustomer = 1, cmDealer = 2 };
