// Why an HTTP request brought no usable answer, and how the program says so: one Russian sentence for each kind of
// failure, with the transport's own (technical, often English) words kept apart as the detail shown beneath it.
#pragma once

#include <QString>

enum class THTTPFailure {
    None,        // a usable answer came
    NotFound,    // the server's name could not be resolved
    Refused,     // the server refused the connection (or could not be reached at all)
    NoAnswer,    // the connection broke before a whole answer came
    Empty,       // the server answered with nothing where a file was expected
    TimedOut,    // no data came for longer than the time-out
    ServerError, // the server answered with a status that brings no answer (Status)
    Secure,      // the protected (TLS) connection could not be made
    TooLarge,    // the answer passed its limit (Limit) and was stopped
    NotExpected, // the answer did not begin as the file it should be, and was stopped
    NoDiskSpace, // the answer could not be saved: the disk is full (File)
    WriteFailed, // the answer could not be saved for another reason (File)
    Cancelled,   // the request was stopped on purpose
    Other,       // any other failure of the transport
};

struct THTTPFailureInfo {
    THTTPFailure Kind = THTTPFailure::None;
    int Status = 0;    // the status answered (ServerError)
    QString Host;      // the server's name (NotFound, Refused)
    int TimeoutMs = 0; // the time-out (TimedOut)
    qint64 Limit = 0;  // the limit in bytes (TooLarge)
    QString File;      // the file being written (NoDiskSpace, WriteFailed)
    QString Detail;    // the technical detail: status, transport error code and words, file error
};

// The reason in one Russian sentence (ending with "."); empty for None.
QString HTTPFailureReason(const THTTPFailureInfo &Failure);
// The reason and, on the line beneath, the technical detail whole (the reason alone when there is no detail).
QString HTTPFailureText(const THTTPFailureInfo &Failure);
// The kind of a failed libcurl transfer by its result code (a CURLcode).
THTTPFailure HTTPFailureOfTransfer(int CurlCode);

// A size for messages: "N байт" below a kibibyte, then "N КБ", "N МБ" (one decimal where it is not whole).
QString ByteSizeText(qint64 Bytes);
