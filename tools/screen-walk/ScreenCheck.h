// What a person would find wrong with a window's texts: texts wider or taller than the room their widget gives them
// (font metrics against geometry), and texts of the program's own still in Russian when another language is on.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// One visible text of a window: the widget that shows it, the text as a reader sees it, the room it needs and the
// room it has (pixels), and whether the widget shows it elided on purpose (the whole text is its tool tip).
struct TScreenText {
    QWidget *Widget = nullptr;
    QString WidgetName; // a path of object names (class names where there is none) below the window
    QString Text;
    int NeededWidth = 0, RoomWidth = 0;
    int NeededHeight = 0, RoomHeight = 0;
    bool Elided = false;
    bool Cut() const;
};

struct TScreenFinding {
    QString Widget;
    QString Text;
    bool operator==(const TScreenFinding &Other) const = default;
};

// The visible texts of a window and its children: labels (plain, rich and mini-HTML), buttons, check boxes, tab bars
// and the program's tab strips, header sections, group box titles, placeholder texts and the window title.
// Widgets scrolled inside a scroll area count with the room of their own rectangle; elsewhere a widget's room ends
// where its parents end.
QList<TScreenText> VisibleTexts(QWidget *Window);

// Texts that do not fit their room; elided texts with their whole text as tool tip do not count.
QList<TScreenFinding> CutTexts(QWidget *Window);

// The data a window may show as it comes (catalog names, captions the catalog supplies, news, customers): a text made
// only of such data is not the program's own.
class TDataTexts
{
public:
    void Add(const QString &Text);
    void AddAll(const QStringList &Texts);
    // Every text value of every table of an SQLite database.
    void AddDatabase(const QString &FileName);
    // Every string of a JSON file (any depth).
    void AddJsonFile(const QString &FileName);
    // Whether a displayed text is data: it is part of a data text, or nothing Cyrillic is left once the data texts
    // it holds are taken out.
    bool IsData(const QString &Text) const;
    int Count() const { return int(FTexts.size()); }

private:
    QSet<QString> FTexts;
    mutable QString FHaystack; // the texts joined by a separator, made on first use
    mutable bool FHaystackReady = false;
};

bool HasCyrillic(const QString &Text);

// Texts holding Cyrillic letters that are not data.
QList<TScreenFinding> UntranslatedTexts(QWidget *Window, const TDataTexts &Data);
