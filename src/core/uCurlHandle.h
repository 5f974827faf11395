// Owners of libcurl's easy and multi handles and header lists (see platform/uOwnedHandle.h).
#pragma once

#include "platform/uOwnedHandle.h"

#include <curl/curl.h>

using TCurlEasy = TOwnedHandle<CURL, &curl_easy_cleanup>;
using TCurlMulti = TOwnedHandle<CURLM, &curl_multi_cleanup>;
using TCurlHeaders = TOwnedHandle<curl_slist, &curl_slist_free_all>;
using TCurlMime = TOwnedHandle<curl_mime, &curl_mime_free>;

// Appends Line to the header list; false when it could not (the list stays as it was).
inline bool AppendCurlHeader(TCurlHeaders &List, const char *Line)
{
    curl_slist *Head = curl_slist_append(List, Line);
    if (!Head)
        return false;
    if (Head != List.get()) { // the first item: the list begins here
        List.release();
        List.reset(Head);
    }
    return true;
}
