// Forgiving splitter of link targets: protocol, user, host, port, path steps, document, query and fragment.
#pragma once

#include <QString>
#include <memory>
#include <vector>

struct TUrlParam {
    QString Name;
    QString Value;
};

class TParseURL
{
public:
    // Fills the address parts from Text; false for "mailto:" and "javascript:" links, true otherwise. Never fails:
    // what cannot be found stays empty.
    bool Parse(const QString &Text);
    // Splits Path into Level, Directory, Document, Query (and Params) and Fragment.
    void ParsePath();
    // Value of the first parameter whose name equals Name in any letter case; empty when there is none.
    QString GetParam(const QString &Name) const;

    std::vector<TUrlParam> Params; // in the order of the query
    bool IsMailto = false;
    bool IsJavaScript = false;
    bool IsRelative = false;
    bool IsFile = false;
    bool IsEmptyPath = false;
    QString MailAddress;
    QString Protocol;
    QString User;
    QString Password;
    QString Host;
    QString Port;
    QString Path;
    qint32 Level = 0; // leading "../" steps of the path
    QString Directory;
    QString Document;
    QString Query;
    QString Fragment;
    QString URL; // the text that was parsed, as given
};

// A new parser object filled by Parse and then ParsePath.
std::unique_ptr<TParseURL> ParseURL(const QString &Text);
