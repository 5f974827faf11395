// Tokenizer of the calculation language: token kinds and texts, replacements, error tokens and their positions.
#include "extensions/SCR_PARSE.h"

#include <gtest/gtest.h>

namespace
{

using TTokens = std::vector<std::pair<int, QString>>;

// Every token up to the end of the text, as NextToken returns them.
TTokens ReadAll(const QString &text)
{
    TLexAnalyst lex(text);
    TTokens tokens;
    // The bound turns a tokenizer that stops advancing into a failed test instead of an endless
    // loop. It must stay above the token count of the longest text used here.
    for (int guard = 0; guard < 10000; ++guard) {
        const TToken token = lex.NextToken();
        tokens.emplace_back(token.Kind, token.Text);
        if (token.Kind == tkEnd)
            return tokens;
    }
    ADD_FAILURE() << "the tokenizer did not reach the end";
    return tokens;
}

TEST(Tokenizer, KindsAndTexts)
{
    struct TCase {
        const char *Text;
        TTokens Tokens;
    };
    // Positions in the error texts are line and column, both counted from 1: "%" is the 12th
    // character of "RESULT = 2 % 3". An error does not end the reading, so the tokens after it are
    // listed too. A string may be left open at the end of the text, but a line break inside it is
    // an error. Either kind of quote closes a string, and the words "and" and "or" come out as "&"
    // and "|".
    const TCase cases[] = {
        {"", {{tkEnd, ""}}},
        {" \t\r\n ", {{tkEnd, ""}}},
        {"a<=b", {{tkIdentifier, "a"}, {tkLogicalOp, "<="}, {tkIdentifier, "b"}, {tkEnd, ""}}},
        {"a=<b", {{tkIdentifier, "a"}, {tkLogicalOp, "="}, {tkLogicalOp, "<"}, {tkIdentifier, "b"}, {tkEnd, ""}}},
        {"<> >= > =", {{tkLogicalOp, "<>"}, {tkLogicalOp, ">="}, {tkLogicalOp, ">"}, {tkLogicalOp, "="}, {tkEnd, ""}}},
        {"and Or andy & |",
         {{tkLogicalOp, "&"},
          {tkLogicalOp, "|"},
          {tkIdentifier, "andy"},
          {tkLogicalOp, "&"},
          {tkLogicalOp, "|"},
          {tkEnd, ""}}},
        {"@FPRICE*1.2", {{tkIdentifier, "@FPRICE"}, {tkBinaryOp, "*"}, {tkReal, "1.2"}, {tkEnd, ""}}},
        {"x_1@y 12 3.", {{tkIdentifier, "x_1@y"}, {tkInteger, "12"}, {tkReal, "3."}, {tkEnd, ""}}},
        {"(a] [b)",
         {{tkOpenBracket, "("},
          {tkIdentifier, "a"},
          {tkCloseBracket, "]"},
          {tkOpenBracket, "["},
          {tkIdentifier, "b"},
          {tkCloseBracket, ")"},
          {tkEnd, ""}}},
        {",:;+-/",
         {{tkSymbol, ","},
          {tkSymbol, ":"},
          {tkSymbol, ";"},
          {tkBinaryOp, "+"},
          {tkBinaryOp, "-"},
          {tkBinaryOp, "/"},
          {tkEnd, ""}}},
        {"'a b'\"c\" 'd\"", {{tkString, "a b"}, {tkString, "c"}, {tkString, "d"}, {tkEnd, ""}}},
        {"'Цена: '", {{tkString, "Цена: "}, {tkEnd, ""}}},
        {"'open", {{tkString, "open"}, {tkEnd, ""}}},
        {"2abc", {{tkInteger, "2"}, {tkIdentifier, "abc"}, {tkEnd, ""}}},
        {"RESULT = 2 % 3",
         {{tkIdentifier, "RESULT"},
          {tkLogicalOp, "="},
          {tkInteger, "2"},
          {tkError, "Строка(1:12): Недопусптимый символ \"%\""},
          {tkInteger, "3"},
          {tkEnd, ""}}},
        {"1.5.2", {{tkError, "Строка(1:4): Недопусптимый символ: \".\""}, {tkInteger, "2"}, {tkEnd, ""}}},
        {"'text\r\n1", {{tkError, "Строка(1:6): Незаконченная строка"}, {tkInteger, "1"}, {tkEnd, ""}}},
        {"a\nb $",
         {{tkIdentifier, "a"}, {tkIdentifier, "b"}, {tkError, "Строка(2:3): Недопусптимый символ \"$\""}, {tkEnd, ""}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadAll(QString::fromUtf8(c.Text)), c.Tokens);
    }
}

TEST(Tokenizer, SecondDecimalPointKeepsTheCurrentToken)
{
    TLexAnalyst lex(QStringLiteral("x 1.5.2"));
    lex.NextToken();
    // The error covers "1.5" and the second point together, so the next read starts at "2".
    const TToken error = lex.NextToken();
    EXPECT_EQ(error.Kind, tkError);
    // The error token is returned without becoming the current one, so "x" from the first read is
    // still there.
    EXPECT_EQ(lex.Current().Text, QStringLiteral("x"));
    EXPECT_EQ(lex.NextToken().Text, QStringLiteral("2"));
}

TEST(Tokenizer, CyrillicNamesBreakIntoErrorTokens)
{
    // Only ASCII names form one token: a Cyrillic letter's second UTF-8 byte cannot continue or start a name.
    const TTokens tokens = ReadAll(QStringLiteral("ц"));
    // The letter takes two bytes in UTF-8: one token for each, then the end. The size is asserted
    // first because the lines below index the list.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].first, tkIdentifier);
    EXPECT_EQ(tokens[1].first, tkError);
    EXPECT_EQ(tokens[2].first, tkEnd);
}

TEST(Tokenizer, AnyTextReachesTheEnd)
{
    QString text;
    for (char16_t ch = 1; ch < 1200; ++ch)
        text += QChar(ch);
    // The text is 1199 characters, or 2271 bytes in UTF-8. Doubled it is 4542 bytes, so even one
    // token per byte stays under the guard in ReadAll. The second copy starts in whatever state
    // the first one left.
    const TTokens tokens = ReadAll(text + text);
    EXPECT_EQ(tokens.back().first, tkEnd);
}

TEST(Tokenizer, CurrentIsExpectAndReplacements)
{
    TLexAnalyst lex(QStringLiteral("then xor"));
    // The replacement has to be registered before "xor" is read. It is found whatever the case and
    // changes both the kind and the text of the token.
    lex.AddReplacement(QStringLiteral("XOR"), tkIdentifier, tkLogicalOp, QStringLiteral("^"));
    lex.NextToken();
    EXPECT_TRUE(lex.CurrentIs(QStringLiteral("THEN")));
    QString message;
    // Expect compares without regard to case and does not move on: after both calls the next token
    // read is still the one for "xor". The kind passed in supplies the wording of the message.
    EXPECT_TRUE(lex.Expect(QStringLiteral("Then"), tkReserved, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(lex.Expect(QStringLiteral("ELSE"), tkReserved, message));
    EXPECT_EQ(message, QStringLiteral("Ожидалось Зарезервированное слово \"ELSE\""));
    // NextIs reads a token before comparing, so the replaced "^" is the current one afterwards.
    EXPECT_TRUE(lex.NextIs(QStringLiteral("^")));
    EXPECT_EQ(lex.Current().Kind, tkLogicalOp);

    TToken found;
    // "and" was not added here, so it is a replacement the tokenizer starts with. It applies to
    // identifiers only, so the same word inside quotes stays a plain string.
    EXPECT_TRUE(lex.FindReplacement(QStringLiteral("and"), tkIdentifier, found));
    EXPECT_EQ(found.Text, QStringLiteral("&"));
    EXPECT_FALSE(lex.FindReplacement(QStringLiteral("and"), tkString, found));
}

} // namespace
