# Constants that the client, the exchange server and the demo catalog builder must share.
set(CATALOG_CIPHER_BASE_TEXT "d1bee64f7ca967b9c83f09cd7496a9c08c6719a4e2095e484b827f2b2f2a925e"
    CACHE STRING "Fixed key text of the stored-value cipher (64 lower-case hex characters)")
set(CATALOG_MARKER_TEXT "VelmoraCatalogMarker"
    CACHE STRING "Text that catalog constant 1 must decipher to")
set(CATALOG_TOKEN_SEPARATOR "|"
    CACHE STRING "Separator character of the device request token")
set(CATALOG_SUPPORT_EMAIL "support@velmora.example"
    CACHE STRING "The program maker's support address, shown in the about window")
set(CATALOG_PRODUCT_URL "https://velmora.example/catalog/"
    CACHE STRING "The program's web page, shown in the about window")

string(LENGTH "${CATALOG_CIPHER_BASE_TEXT}" _cipher_len)
if(NOT _cipher_len EQUAL 64 OR NOT CATALOG_CIPHER_BASE_TEXT MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "CATALOG_CIPHER_BASE_TEXT must be 64 lower-case hexadecimal characters")
endif()
string(LENGTH "${CATALOG_TOKEN_SEPARATOR}" _sep_len)
if(NOT _sep_len EQUAL 1)
    message(FATAL_ERROR "CATALOG_TOKEN_SEPARATOR must be one character")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConstants.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildConstants.h @ONLY)
