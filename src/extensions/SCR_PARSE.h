// Tokenizer of the calculation language: reads tokens (names, numbers, strings, operators, brackets) from the
// program text, replaces the words AND and OR by "&" and "|" and reports malformed input as error tokens.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// Token kinds; KindNames holds their names as the compiler's messages show them.
enum TTokenKind : int {
    tkError,
    tkEnd,
    tkSymbol,
    tkString,
    tkInteger,
    tkReal,
    tkBinaryOp,
    tkLogicalOp,
    tkIdentifier,
    tkOpenBracket,
    tkCloseBracket,
    tkReserved
};
extern const std::array<QString, 12> KindNames;

struct TToken {
    int Kind = tkEnd;
    QString Text;
};

struct TReplacement {
    QString Name;
    int Kind = tkIdentifier;
    QString NewText;
    int NewKind = tkIdentifier;
};
using TReplaseTable = std::vector<TReplacement>;

// Reads the UTF-8 bytes of the program text; only ASCII names form one token. Positions, lines and columns count
// from 1. Every call of NextToken either consumes input or reports the end, so a caller reading to the end of the
// text always gets there.
class TLexAnalyst
{
public:
    explicit TLexAnalyst(const QString &Text);

    void AddReplacement(const QString &Name, int Kind, int NewKind, const QString &NewText);
    // Reads the next token; it becomes the current token, except an error token for a second decimal point.
    TToken NextToken();
    const TToken &Current() const { return FCurrent; }
    // The current token's text equals Text, ASCII letter case ignored.
    bool CurrentIs(const QString &Text) const;
    // Reads the next token, then CurrentIs.
    bool NextIs(const QString &Text);
    // CurrentIs(Text); when false, gives the message "Ожидалось <kind name> "<Text>"" in Message.
    bool Expect(const QString &Text, int Kind, QString &Message) const;
    // The first entry of Kind whose name equals Text, case ignored.
    bool FindReplacement(const QString &Text, int Kind, TToken &Token) const;

private:
    // The byte at the current position (0 past the end), and moving past it.
    unsigned char Peek() const;
    unsigned char Take();
    QString ErrorText(const char *format, unsigned char ch) const;

    QByteArray FText;
    // Position in the text, line and column of the next byte; line and column where the current token began.
    int FPosition = 1;
    int FLine = 1;
    int FColumn = 1;
    int FTokenLine = 1;
    int FTokenColumn = 1;
    TToken FCurrent;
    TReplaseTable FReplacements;
};
