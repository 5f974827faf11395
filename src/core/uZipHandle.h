// Owners of libzip handles (see platform/uOwnedHandle.h): an archive not closed on purpose is discarded, so a
// failed write leaves no half-written file; and libzip's error texts.
#pragma once

#include "platform/uOwnedHandle.h"

#include <QString>
#include <zip.h>

// Written by zip_close, which frees the archive when it succeeds: release() it then.
using TZipArchive = TOwnedHandle<zip_t, &zip_discard>;
using TZipSource = TOwnedHandle<zip_source_t, &zip_source_free>;
using TZipFile = TOwnedHandle<zip_file_t, &zip_fclose>;

// libzip's text for an error code (as zip_open reports it).
inline QString ZipErrorText(int Code)
{
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    const QString Text = QString::fromUtf8(zip_error_strerror(&Error));
    zip_error_fini(&Error);
    return Text;
}
