// Reading and writing report parameter files.
#include "extensions/uProfileXML.h"

#include "core/uAppEnv.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace
{

// Keeps report parameters as an XML tree in memory and moves them between that tree, text and
// disk. FRoot and FCurrent are the shared state: values are read and written through the profile
// that FCurrent selects, found anew by walking the root's children on each call. Loading checks
// size, then nesting, then syntax, and ends with no profile selected, so a caller has to select
// one before reading or writing values. Saving turns the whole tree into bytes and replaces the
// target file.
const QString RootName = QStringLiteral("ProfilesList");
const QString ProfileName = QStringLiteral("ProfItem");

// A parameter file holds three levels (list, profile, value) and a few kilobytes. Qt's DOM reader takes minutes over
// a document nested a hundred thousand levels deep, so the depth is checked before the document is built.
constexpr int MaxDepth = 32;
// LoadFromFile compares the size with this limit before it reads anything, and divides it by 1024
// * 1024 to print 4 in its message.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

[[noreturn]] void RaiseDamaged(qint64 Line, qint64 Column, const QString &Message)
{
    throw EFormatError(QStringLiteral("Файл параметров отчёта повреждён (строка %1, позиция %2): %3")
                           .arg(Line)
                           .arg(Column)
                           .arg(Message));
}

// Raises EFormatError at the first element nested deeper than MaxDepth; other faults are left to the DOM reader.
void CheckDepth(const QString &Text)
{
    QXmlStreamReader reader(Text);
    // Counts the elements now open: the root makes it 1, the 32nd level still passes and the 33rd
    // raises.
    int depth = 0;
    // The loop also ends at the first syntax error, which setContent then reports with its own
    // position.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::StartElement && ++depth > MaxDepth)
            RaiseDamaged(reader.lineNumber(), reader.columnNumber(),
                         QStringLiteral("элементы вложены глубже %1 уровней").arg(MaxDepth));
    }
}

} // namespace

TProfileXML::TProfileXML()
{
    Reset();
}

void TProfileXML::Reset()
{
    FDocument = QDomDocument();
    // The element has to be created by the new document, so the document is replaced first.
    FRoot = FDocument.createElement(RootName);
    FDocument.appendChild(FRoot);
    FCurrent = -1;
}

// Leaves the selection as it is. The index of the new profile is the result minus 1: the first
// call on an empty list returns 1, and SetCurrent(0) selects that profile.
int TProfileXML::AddProfile(const QString &Title, const QString &Mode)
{
    QDomElement profile = FDocument.createElement(ProfileName);
    profile.setAttribute(QStringLiteral("title"), Title);
    profile.setAttribute(QStringLiteral("mode"), Mode);
    FRoot.appendChild(profile);
    return Count();
}

int TProfileXML::Count() const
{
    int count = 0;
    for (QDomElement item = FRoot.firstChildElement(ProfileName); !item.isNull();
         item = item.nextSiblingElement(ProfileName))
        ++count;
    return count;
}

// Returns a null element for a negative index and for one past the end: with two profiles and
// FCurrent 2 the walk runs off the last sibling. ReadValue and WriteValue rely on this instead of
// checking the index.
QDomElement TProfileXML::CurrentProfile() const
{
    if (FCurrent < 0)
        return QDomElement();
    QDomElement item = FRoot.firstChildElement(ProfileName);
    for (int i = 0; i < FCurrent && !item.isNull(); ++i)
        item = item.nextSiblingElement(ProfileName);
    return item;
}

QString TProfileXML::ReadValue(const QString &Name, const QString &Default, bool AsAttribute) const
{
    const QDomElement profile = CurrentProfile();
    if (profile.isNull())
        return Default;
    QString value;
    if (AsAttribute)
        value = profile.attribute(Name);
    else {
        // A missing child gives a null element without children, so the loop does not run and
        // value stays empty. Otherwise the first text node counts, even when a comment stands
        // before it.
        const QDomElement element = profile.firstChildElement(Name);
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
            if (node.isText()) {
                value = node.nodeValue();
                break;
            }
    }
    // A stored empty value cannot be told from a missing one: after writing an empty text, reading
    // gives Default.
    return value.isEmpty() ? Default : value;
}

void TProfileXML::WriteValue(const QString &Name, const QString &Value, bool AsAttribute)
{
    // A QDomElement is a handle to a shared node, so changes made through this local reach
    // FDocument.
    QDomElement profile = CurrentProfile();
    if (profile.isNull())
        return;
    if (AsAttribute) {
        profile.setAttribute(Name, Value);
        return;
    }
    QDomElement element = profile.firstChildElement(Name);
    if (element.isNull()) {
        element = FDocument.createElement(Name);
        profile.appendChild(element);
    }
    // Replaces the same node ReadValue takes, the first text node, and leaves other children
    // alone.
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isText()) {
            node.setNodeValue(Value);
            return;
        }
    element.appendChild(FDocument.createTextNode(Value));
}

void TProfileXML::LoadFromString(const QString &Text)
{
    QString text = Text;
    const QString declared = QStringLiteral("encoding=\"windows-1251\"");
    // Matches this exact spelling, lower case and in double quotes, and replaces its first
    // occurrence; other declarations reach the parser unchanged.
    const int at = text.indexOf(declared);
    if (at >= 0)
        text.replace(at, declared.size(), QStringLiteral("encoding=\"utf-8\""));

    QDomDocument document;
    // Qt's DOM parser resolves no external entities, so a parameter file cannot make it read other files.
    QString message;
    int line = 0;
    int column = 0;
    try {
        CheckDepth(text);
        if (!document.setContent(text, &message, &line, &column))
            RaiseDamaged(line, column, message);
    } catch (...) {
        // Earlier content is dropped as well, so a caller that handles the exception goes on with
        // an empty list and no selection.
        Reset();
        throw;
    }
    FDocument = document;
    FRoot = FDocument.documentElement();
    if (FRoot.isNull() || FRoot.tagName() != RootName) {
        // A document has one root: a profile list takes the place of another root rather than following it, so
        // that the file written next loads again. That root holds no profiles the program knows.
        const QDomElement other = FRoot;
        FRoot = FDocument.createElement(RootName);
        if (other.isNull())
            FDocument.appendChild(FRoot);
        else
            FDocument.replaceChild(FRoot, other);
    }
    // The old index belonged to the previous document's profiles.
    FCurrent = -1;
}

void TProfileXML::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    // A missing file leaves the present content and selection untouched; so do the two exceptions
    // below, which are thrown before LoadFromString runs.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(FileName, file.errorString()));
    if (file.size() > MaxFileBytes)
        throw EFormatError(QStringLiteral("Файл параметров отчёта «%1» слишком велик (больше %2 МБ).")
                               .arg(FileName)
                               .arg(MaxFileBytes / (1024 * 1024)));
    LoadFromString(QString::fromUtf8(file.readAll()));
}

QByteArray TProfileXML::ToBytes() const
{
    return FDocument.toByteArray(2);
}

void TProfileXML::SaveToFile(const QString &FileName) const
{
    QString error;
    // The folder is created first, since a report in a sub-folder may have no parameter folder
    // yet; if that fails, no write is tried.
    if (!QDir().mkpath(QFileInfo(FileName).absolutePath()) || !WriteFileAtomically(FileName, ToBytes(), &error))
        throw EFileError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, error));
}

QString ReportParamsFileName(const QString &ReportFile)
{
    // Cleaning comes before the prefix test, so "./catalog//price.fr3" is recognised as
    // "catalog/price.fr3".
    QString path = QDir::cleanPath(ReportFile);
    const QString folder = QStringLiteral("catalog/");
    if (path.startsWith(folder, Qt::CaseInsensitive))
        path = path.mid(folder.size());
    const QFileInfo info(path);
    // QFileInfo gives "." for a bare file name, which must not end up in the result.
    const QString dir = info.path() == QStringLiteral(".") ? QString() : info.path() + QLatin1Char('/');
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts the last extension alone: "catalog/sub/price.v2.fr3" becomes "sub/price.v2.rpt.ini"
    // under UserIniDir. A name whose one dot comes first is kept whole.
    if (dot > 0)
        name.truncate(dot);
    return UserIniDir + dir + name + QStringLiteral(".rpt.ini");
}
