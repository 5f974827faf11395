// Report parameter files: an XML document of profiles ("ProfilesList" with "ProfItem" elements) holding the sort
// field and the chosen catalog sections of a catalog report. The program reads and writes the first profile.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class TProfileXML
{
public:
    // An empty document with a "ProfilesList" root and no current profile.
    TProfileXML();

    // Appends a profile with the attributes "title" and "mode"; returns the new number of profiles.
    int AddProfile(const QString &Title, const QString &Mode);
    int Count() const;
    // The profile values are read from and written to (-1: none).
    int Current() const { return FCurrent; }
    void SetCurrent(int Index) { FCurrent = Index; }

    // The attribute Name (AsAttribute) or the text of the child element Name of the current profile; Default when
    // that is empty or missing, or when there is no current profile.
    QString ReadValue(const QString &Name, const QString &Default, bool AsAttribute = false) const;
    // Sets the attribute, or the text of the child element (created at the end when missing); nothing without a
    // current profile.
    void WriteValue(const QString &Name, const QString &Value, bool AsAttribute = false);

    // Parses Text (a declared windows-1251 encoding is read as UTF-8); the current profile becomes -1. Raises
    // EFormatError for text that is no XML, leaving the object as a new one.
    void LoadFromString(const QString &Text);
    // Reads the file when it exists; otherwise nothing.
    void LoadFromFile(const QString &FileName);
    // Writes the document (UTF-8) through a temporary file that replaces FileName; raises EFileError on failure.
    void SaveToFile(const QString &FileName) const;
    QByteArray ToBytes() const;

private:
    void Reset();
    QDomElement CurrentProfile() const;

    QDomDocument FDocument;
    QDomElement FRoot;
    int FCurrent = -1;
};

// The parameter file of a catalog report template (ReportFile relative to the reports folder, "catalog/price.fr3"):
// UserIniDir + the template's path inside "catalog/" with its extension replaced by ".rpt.ini" ("price.rpt.ini").
QString ReportParamsFileName(const QString &ReportFile);
