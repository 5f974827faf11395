// The program's resource strings: every user text that code shows is one named string ("unit.name", lower case)
// with its Russian text, and a translation can replace the texts of all of them at run time.
#pragma once

#include <QString>
#include <functional>
#include <vector>

// One resource string. Define it once at namespace scope (it registers itself), read it wherever the text is shown:
//   const TResourceString smsgloggedin("ucustomerlogin.smsgloggedin", "Успешная авторизация");
class TResourceString
{
public:
    TResourceString(const char *Name, const char *Text);
    TResourceString(const TResourceString &) = delete;
    TResourceString &operator=(const TResourceString &) = delete;

    // The current text (translated when a translation gave one); safe on any thread.
    QString Text() const;
    operator QString() const { return Text(); }
    QString arg(const QString &A) const { return Text().arg(A); }
    QString arg(const QString &A, const QString &B) const { return Text().arg(A, B); }
    const QString &Name() const { return FName; }
    // The built-in (Russian) text.
    const QString &Original() const { return FOriginal; }

private:
    QString FName;
    QString FOriginal;
    int FIndex;
};

// Every registered resource string, in registration order.
std::vector<const TResourceString *> AllResourceStrings();
// The current text of the resource string Name (case-insensitive); empty when none has that name.
QString ResourceStringText(const QString &Name);
// Sets each resource string's text to Translate(name, original text); an empty answer keeps the original text.
void TranslateResourceStrings(const std::function<QString(const QString &Name, const QString &Original)> &Translate);
// Puts every resource string back to its built-in text.
void ResetResourceStrings();
