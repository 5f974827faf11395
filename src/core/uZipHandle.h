// Owner of a libzip archive (see platform/uOwnedHandle.h): an archive not closed on purpose is discarded, so a
// failed write leaves no half-written file.
#pragma once

#include "platform/uOwnedHandle.h"

#include <zip.h>

// Written by zip_close, which frees the archive when it succeeds: release() it then.
using TZipArchive = TOwnedHandle<zip_t, &zip_discard>;
using TZipSource = TOwnedHandle<zip_source_t, &zip_source_free>;
using TZipFile = TOwnedHandle<zip_file_t, &zip_fclose>;
