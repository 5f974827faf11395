// A row set over a table in a server answer ("total", "tag_data", "table_data"): the request is sent on Open, on
// the calling thread or, with OnLoaded set, on a request thread that reports back on the main thread.
#pragma once

#include "core/uHttpRequest.h"
#include "core/uNativeSQL.h"

#include <functional>
#include <memory>

class TNativeQueryJSON : public TNativeQuery
{
public:
    using TLoadedEvent = std::function<void(TNativeQueryJSON *Sender)>;

    TNativeQueryJSON();
    ~TNativeQueryJSON() override;

    using TNativeQuery::AsString;

    // Takes Request over; a request set before and not yet sent is freed.
    void SetRequest(std::unique_ptr<THTTPRequest> Request);
    // Reads an answer text as a server answer: the rows, the total, the tag text or the error text.
    void LoadAnswer(const QString &Text);

    bool DoEof() override { return FAtEnd; }
    void Next() override;
    int RecordCount() override { return int(FRows.size()); }
    int TotalCount() override { return FTotal; }
    void AsString(int Index, QString &Text) override;
    int AsInteger(int Index) override;
    double AsFloat(int) override { return 0.0; }
    void BindString(int, const QString &) override {}
    void BindInteger(int, int) override {}
    void BindFloat(int, double) override {}
    qint64 LastInsertId() override { return 0; }
    // Clears the error and the tag text; the field definitions and the rows stay.
    void Close() override;
    void Open() override;
    void ExecSQL() override {}

    bool HasError = false;
    QString ErrorText;
    QString TagData;
    // Raised on the main thread when the answer of a request thread has been read.
    TLoadedEvent OnLoaded;

private:
    // The member at position Index of the current row, or null.
    const nlohmann::ordered_json *Value(int Index) const;
    void RequestDone(int ResultCode, const QString &ResponseText);

    std::unique_ptr<THTTPRequest> FRequest;
    nlohmann::ordered_json::array_t FRows;
    int FTotal = 0;
    int FRow = 0;
    bool FAtEnd = true;
    // The request thread of the last Open; a new Open or the destructor cancels it, so that its answer is dropped
    // and its connection closed.
    TRequestThreadRef FThread;
};
