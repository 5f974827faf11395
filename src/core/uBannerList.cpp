// The supplier's banners (see uBannerList.h).
#include "core/uBannerList.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uHttpRequest.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uServerExchange.h"

// Carries banner data from a server answer into the local table and derives a picture's download
// address and local file name from its server path. ReadBannerRows turns the answer to the request
// into plain rows, StoreBanners writes them over the old ones, and ReadStoredBanner later looks
// one up by id. The functions share no state of their own; each one that touches the table takes a
// new query from NewOrdersQuery.
std::unique_ptr<THTTPRequest> NewBannerListRequest()
{
    return NewServerRequest(QStringLiteral("banners_list"));
}

std::vector<TBannerRow> ReadBannerRows(TNativeQuery &Answer)
{
    std::vector<TBannerRow> Rows;
    int Id = -1, FileName = -1, Title = -1, Href = -1, Date = -1;
    bool First = true;
    for (; !Answer.Eof(); Answer.Next()) {
        // An answer without rows never gets here, so no column is looked up and the result is
        // empty.
        if (First) {
            Id = Answer.FieldIndex(QStringLiteral("_id"));
            FileName = Answer.FieldIndex(QStringLiteral("file_name"));
            Title = Answer.FieldIndex(QStringLiteral("file_title"));
            Href = Answer.FieldIndex(QStringLiteral("picture_href"));
            Date = Answer.FieldIndex(QStringLiteral("date_added"));
            First = false;
        }
        // A member the answer lacks has index -1 and reads as empty text (the id as 0), so the row
        // is still kept.
        auto Text = [&](int Index) { return Index < 0 ? QString() : Answer.AsString(Index); };
        Rows.push_back({Id < 0 ? 0 : Answer.AsInteger(Id), Text(FileName), Text(Title), Text(Href), Text(Date)});
    }
    return Rows;
}

void StoreBanners(const std::vector<TBannerRow> &Rows)
{
    auto Query = NewOrdersQuery();
    InTransaction(*Query, [&] {
        // Deleting inside the transaction keeps the old rows if a later insert raises; empty Rows
        // leaves the table empty.
        ExecStatement(*Query, QStringLiteral("DELETE FROM banners "));
        // Two rows with one id keep the later one instead of ending the list at the second.
        PrepareStatement(*Query, QStringLiteral("INSERT OR REPLACE INTO banners (_id, ffilename,ffiletitle,"
                                                "fpicture_href,fdate_added,forder) VALUES (?,?,?,?,?,?)"));
        for (const TBannerRow &Row : Rows) {
            Query->BindInteger(0, Row.Id);
            Query->BindString(1, Row.FileName);
            Query->BindString(2, Row.Title);
            Query->BindString(3, Row.Href);
            Query->BindString(4, Row.DateAdded);
            Query->BindInteger(5, 0);
            Query->ExecSQL();
        }
    });
}

bool ReadStoredBanner(int Id, QString &Title, QString &Href)
{
    auto Query = NewOrdersQuery();
    // When no row is found, Title and Href keep the caller's values.
    if (!OpenStatement(*Query, QStringLiteral("select ffiletitle,fpicture_href from banners where _id=?"), {Id}))
        return false;
    Title = Query->AsString(0);
    Href = Query->AsString(1);
    return true;
}

QString BannerLocalFileName(const QString &FileName)
{
    // Without a separator both searches give -1, so mid(0) takes the whole text; "a/b\c.png" gives
    // "c.png", and a path ending in "/" gives an empty name.
    const qsizetype Slash = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
    const QString Name = FileName.mid(Slash + 1);
    // The limit counts UTF-8 bytes, not characters: 128 Cyrillic letters take 256 bytes and are
    // refused.
    if (Name.isEmpty() || Name == u"." || Name == u".." || Name.toUtf8().size() > 255)
        return QString();
    // Format characters, such as the right-to-left override, are invisible yet change how a name
    // is displayed, so they are refused like control characters.
    for (const QChar C : Name)
        if (C.category() == QChar::Other_Control || C.category() == QChar::Other_Format)
            return QString();
    return MakeValidFileName(Name);
}

QString BannerLocalPath(const QString &FileName)
{
    const QString Name = BannerLocalFileName(FileName);
    // Without this test a refused name would yield the path of the folder itself.
    return Name.isEmpty() ? QString() : BannerImagesDir + Name;
}

QString BannerPictureURL(const QString &FileName)
{
    return AppConst->ServerAddress() + FileName;
}
