// Tokenizer of the calculation language.
#include "extensions/SCR_PARSE.h"

// Splits the UTF-8 bytes of a program into tokens, one for each NextToken call, choosing the kind
// by the first byte after the blanks. NextToken moves on through Take, which keeps position, line
// and column in step. The token read normally becomes the current one, and CurrentIs, NextIs and
// Expect test it by its text. Names pass through the replacement table that the constructor fills,
// so AND and OR arrive as logical operators. KindNames is indexed by token kind and must keep the
// order of TTokenKind.
const std::array<QString, 12> KindNames = {QStringLiteral("Ошибка"),
                                           QStringLiteral("Конец данных"),
                                           QStringLiteral("Символ"),
                                           QStringLiteral("Строка"),
                                           QStringLiteral("число"),
                                           QStringLiteral("число"),
                                           QStringLiteral("Бинарная операция"),
                                           QStringLiteral("Логическая операция"),
                                           QStringLiteral("Идентификатор"),
                                           QStringLiteral("Открывающая скобка"),
                                           QStringLiteral("Закрывающая скобка"),
                                           QStringLiteral("Зарезервированное слово")};

namespace
{

bool IsBlank(unsigned char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool IsDigit(unsigned char ch)
{
    return ch >= '0' && ch <= '9';
}

// In UTF-8 the first byte of a multi-byte character is 192 or above. The bytes 128 to 191 that
// follow it are not accepted here or in IsNameChar.
bool IsNameStart(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch == '@' || ch >= 192;
}

bool IsNameChar(unsigned char ch)
{
    return IsNameStart(ch) || IsDigit(ch);
}

} // namespace

TLexAnalyst::TLexAnalyst(const QString &Text) : FText(Text.toUtf8())
{
    AddReplacement(QStringLiteral("AND"), tkIdentifier, tkLogicalOp, QStringLiteral("&"));
    AddReplacement(QStringLiteral("OR"), tkIdentifier, tkLogicalOp, QStringLiteral("|"));
}

// Does not look for duplicates: FindReplacement stops at the first match, so an earlier entry wins
// over a later one of the same name and kind.
void TLexAnalyst::AddReplacement(const QString &Name, int Kind, int NewKind, const QString &NewText)
{
    FReplacements.push_back({Name, Kind, NewText, NewKind});
}

// Token is written only on a match, so NextToken can pass its own token and keep it unchanged
// otherwise. Text may refer to Token.Text, because it is not read again after the assignment.
bool TLexAnalyst::FindReplacement(const QString &Text, int Kind, TToken &Token) const
{
    for (const TReplacement &entry : FReplacements) {
        if (entry.Kind == Kind && entry.Name.toUpper() == Text.toUpper()) {
            Token = {entry.NewKind, entry.NewText};
            return true;
        }
    }
    return false;
}

bool TLexAnalyst::CurrentIs(const QString &Text) const
{
    return QString::compare(FCurrent.Text, Text, Qt::CaseInsensitive) == 0;
}

bool TLexAnalyst::NextIs(const QString &Text)
{
    NextToken();
    return CurrentIs(Text);
}

bool TLexAnalyst::Expect(const QString &Text, int Kind, QString &Message) const
{
    // The match is by text alone. Kind only picks the name in the message, so it must be a valid
    // index of KindNames.
    if (CurrentIs(Text))
        return true;
    Message = QStringLiteral("Ожидалось ") + KindNames[size_t(Kind)] + QStringLiteral(" \"") + Text + u'"';
    return false;
}

unsigned char TLexAnalyst::Peek() const
{
    return FPosition <= FText.size() ? static_cast<unsigned char>(FText[FPosition - 1]) : 0;
}

unsigned char TLexAnalyst::Take()
{
    const unsigned char ch = Peek();
    // CR ends a line, LF only when no CR stands before it. In CR LF the CR moves to the next line
    // and the LF then changes neither line nor column. Columns count bytes, so a two-byte letter
    // takes two.
    const bool lineBreak = ch == '\r' || (ch == '\n' && (FPosition < 2 || FText[FPosition - 2] != '\r'));
    ++FPosition;
    if (lineBreak) {
        ++FLine;
        FColumn = 1;
    } else if (ch != '\n') {
        ++FColumn;
    }
    return ch;
}

QString TLexAnalyst::ErrorText(const char *format, unsigned char ch) const
{
    // Gives the position of the next byte, so callers build the message before they Take the
    // offending byte.
    return QString::fromUtf8(format).arg(QString::number(FLine), QString::number(FColumn),
                                         QString::fromUtf8(QByteArray(1, char(ch))));
}

TToken TLexAnalyst::NextToken()
{
    // Remembered before the blanks are skipped: at the end of the text, line and column return
    // here, just past the last token, instead of staying after trailing line breaks. FPosition is
    // not moved back, so further calls report the end again.
    FTokenLine = FLine;
    FTokenColumn = FColumn;
    while (FPosition <= FText.size() && IsBlank(Peek()))
        Take();

    TToken token;
    if (FPosition > FText.size()) {
        FLine = FTokenLine;
        FColumn = FTokenColumn;
        FCurrent = token;
        return token;
    }

    QByteArray text;
    const unsigned char first = Peek();
    if (first == '"' || first == '\'') {
        token.Kind = tkString;
        Take();
        // Either quote mark closes the string, whichever one opened it. A line break inside makes
        // an error token and drops the text read so far.
        while (FPosition <= FText.size()) {
            const unsigned char ch = Peek();
            if (ch == '"' || ch == '\'') {
                Take();
                break;
            }
            if (ch == '\r' || ch == '\n') {
                token = {tkError, QStringLiteral("Строка(%1:%2): Незаконченная строка").arg(FLine).arg(FColumn)};
                Take();
                FCurrent = token;
                return token;
            }
            text += char(Take());
        }
    } else if (IsDigit(first)) {
        token.Kind = tkInteger;
        // In 1.5.2 the first point makes the token real, the second one is consumed by the error,
        // and the next call reads 2 as an integer.
        while (FPosition <= FText.size() && (IsDigit(Peek()) || Peek() == '.')) {
            if (Peek() == '.' && token.Kind == tkReal) {
                // The digits read so far are dropped and the current token stays the one before.
                const TToken error{tkError, ErrorText("Строка(%1:%2): Недопусптимый символ: \"%3\"", '.')};
                Take();
                return error;
            }
            if (Peek() == '.')
                token.Kind = tkReal;
            text += char(Take());
        }
    } else if (IsNameStart(first)) {
        token.Kind = tkIdentifier;
        while (FPosition <= FText.size() && IsNameChar(Peek()))
            text += char(Take());
    } else if (first == '<' || first == '=' || first == '>') {
        token.Kind = tkLogicalOp;
        text += char(Take());
        const unsigned char next = Peek();
        // Joins "<=", "<>" and ">=" into one token. A token starting with "=" is never extended,
        // so "=>" gives two.
        if (FPosition <= FText.size() &&
            ((first == '<' && (next == '=' || next == '>')) || (first == '>' && next == '=')))
            text += char(Take());
    } else if (first == '&' || first == '|') {
        // Written directly, the operators mean what the words AND and OR are replaced by.
        token.Kind = tkLogicalOp;
        text += char(Take());
    } else {
        switch (first) {
        case '(':
        case '[':
            token.Kind = tkOpenBracket;
            break;
        case ')':
        case ']':
            token.Kind = tkCloseBracket;
            break;
        case '*':
        case '+':
        case '-':
        case '/':
            token.Kind = tkBinaryOp;
            break;
        case ',':
        case ':':
        case ';':
            token.Kind = tkSymbol;
            break;
        default:
            token = {tkError, ErrorText("Строка(%1:%2): Недопусптимый символ \"%3\"", first)};
            // The bad byte is consumed, otherwise the next call would meet it again and a loop
            // reading to the end would not finish.
            Take();
            FCurrent = token;
            return token;
        }
        text += char(Take());
    }

    token.Text = QString::fromUtf8(text);
    if (token.Kind == tkIdentifier)
        FindReplacement(token.Text, tkIdentifier, token);
    FCurrent = token;
    return token;
}
