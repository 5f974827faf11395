// Owners of SQLite connections and compiled statements (see platform/uOwnedHandle.h).
#pragma once

#include "platform/uOwnedHandle.h"

#include <sqlite3.h>

// A connection, closed when its owner goes (sqlite3_close_v2: statements still open keep it alive until finalized).
using TSqliteConnection = TOwnedHandle<sqlite3, &sqlite3_close_v2>;
// A compiled statement, finalized when its owner goes.
using TSqliteStatement = TOwnedHandle<sqlite3_stmt, &sqlite3_finalize>;
// A text SQLite allocated (the error message of sqlite3_exec), freed with sqlite3_free.
using TSqliteText = TOwnedHandle<char, &sqlite3_free>;
