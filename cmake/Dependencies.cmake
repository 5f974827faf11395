# Every dependency comes from Debian's packages.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Xml Test)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# cpp-httplib's users must take its compile flags from pkg-config.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# zint encodes the bar codes of reports; its Debian package has no pkg-config file.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
if(CATALOG_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # Tests read printed bar codes back with zbar.
    pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
endif()
if(CATALOG_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
