// Tests of the stored-value cipher: Blowfish known answers, the stored layout, round trips and damaged input.
#include "core/uCipher.h"

#include "BuildConstants.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// Published vectors are written with big-endian words; the stored format reads each half little-endian.
QByteArray SwapWords(QByteArray Bytes)
{
    // Works on the by-value copy and turns each group of four bytes around: 0123456789ABCDEF
    // becomes 67452301EFCDAB89. One to three bytes left at the end stay as they are. Swapping
    // twice restores the input, so the same helper serves both directions.
    for (qsizetype Pos = 0; Pos + 4 <= Bytes.size(); Pos += 4)
        std::reverse(Bytes.begin() + Pos, Bytes.begin() + Pos + 4);
    return Bytes;
}

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

// The key is the first 56 characters of the build's text, taken as bytes and not decoded from hex.
// The explicit length means the text must hold at least 56 characters; of the 64 in the default
// text the last eight play no part.
QByteArray BaseKey()
{
    return QByteArray(BuildConstants::CipherBaseText, 56);
}

// The key text for which the stored forms in KnownStoredForms were made. If the default of the
// build changes, this text and those forms have to change together, or that test is skipped.
const char DefaultBaseText[] = "d1bee64f7ca967b9c83f09cd7496a9c08c6719a4e2095e484b827f2b2f2a925e";

// All three are hex strings in the published byte order. Plain and Cipher pass through SwapWords
// before use, the key does not.
struct BlockVector {
    const char *Key, *Plain, *Cipher;
};

// Eric Young's / Bruce Schneier's ECB vectors (key, clear, cipher; standard big-endian form).
const BlockVector EcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    // The longest key the cipher takes (bytes 00..37), the length stored values use.
    {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
     "202122232425262728292A2B2C2D2E2F3031323334353637",
     "0123456789ABCDEF", "47A3ABD719E825FA"},
};

TEST(CipherBlocks, PublishedVectorsInLittleEndianLayout)
{
    for (const BlockVector &V : EcbVectors) {
        SCOPED_TRACE(V.Key);
        // Only the block halves are swapped. The key bytes are used in their given order, so
        // swapping the key as well would break the vectors.
        const QByteArray Plain = SwapWords(Hex(V.Plain)), Cipher = SwapWords(Hex(V.Cipher));
        EXPECT_EQ(BlowfishEcbLE(Hex(V.Key), Plain, true).toHex(), Cipher.toHex());
        EXPECT_EQ(BlowfishEcbLE(Hex(V.Key), Cipher, false).toHex(), Plain.toHex());
    }
}

TEST(CipherBlocks, VariableKeyLengths)
{
    // Key schedule vectors: the first N bytes of one key over the clear block FEDCBA9876543210.
    const QByteArray Key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // Entry N - 1 belongs to the key of N bytes, so the 24 entries must match both the loop limit
    // and the 24 bytes of Key.
    const char *Expected[] = {"F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
                              "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
                              "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
                              "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
                              "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
                              "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
    // Blowfish repeats a short key until its subkeys are filled. Lengths that are no multiple of
    // four make the repeat start inside a 32-bit word, which the eight-byte keys above do not
    // reach.
    for (int Length = 1; Length <= 24; ++Length) {
        SCOPED_TRACE(Length);
        EXPECT_EQ(BlowfishEcbLE(Key.left(Length), SwapWords(Hex("FEDCBA9876543210")), true).toHex(),
                  SwapWords(Hex(Expected[Length - 1])).toHex());
    }
}

TEST(CipherBlocks, WordOrderOfTheStoredFormat)
{
    // Written directly in the stored byte layout: each half of a block is a little-endian word.
    struct Case {
        // These strings go in without SwapWords, so a mistake in that helper cannot hide a wrong
        // byte order in the cipher. The first result is the published 4EF997456198DD78 with each
        // half turned around: 4597F94E and 78DD9861.
        const char *Key, *Plain, *Cipher;
    } Cases[] = {
        {"0000000000000000", "0000000000000000", "4597F94E78DD9861"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "D56F86518ACB5EB8"},
        {"FEDCBA9876543210", "67452301EFCDAB89", "0FABCE0A8DA2A0C6"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(BlowfishEcbLE(Hex(C.Key), Hex(C.Plain), true).toHex(), Hex(C.Cipher).toHex()) << C.Plain;
}

TEST(CipherBlocks, EachBlockOnItsOwnAndPartialBlockDropped)
{
    const QByteArray Key = Hex("FEDCBA9876543210"), Block = Hex("67452301EFCDAB89");
    const QByteArray One = BlowfishEcbLE(Key, Block, true);
    // Equal blocks give equal output, as nothing is carried from one block to the next. Of the 19
    // bytes given, the last three fill no block and are dropped without padding, so 16 come back;
    // callers have to pad first.
    EXPECT_EQ(BlowfishEcbLE(Key, Block + Block + "xyz", true), One + One);
}

TEST(StoredText, KnownStoredForms)
{
    // The stored forms below depend on the key text, so a build with another text cannot match
    // them and skips the test instead of failing.
    if (QByteArray(BuildConstants::CipherBaseText) != DefaultBaseText)
        GTEST_SKIP() << "the build uses its own fixed key text";
    // Sizes follow from the four-byte length in front: the empty text and "abcd" each take one
    // block (12 Base64 characters), "0123456789ab" takes 4 + 12 = 16 bytes, and the Russian text 4
    // + 20 = 24 bytes, or 32 characters.
    struct Case {
        const char *Plain, *Stored;
    } Cases[] = {
        {"", "muIwlYWO+Nc="},
        {"abcd", "XZOOimIDsts="},
        {"Привет, мир", "cHvJ6n+OExE9eWMkI/sOnuP7DU5Z+/98"},
        {"0123456789ab", "rSsbl6LqgRhY/XgRO4KfHw=="},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(EncryptText(QString::fromUtf8(C.Plain), QString()), QString::fromLatin1(C.Stored)) << C.Plain;
        EXPECT_EQ(DecryptText(QString::fromLatin1(C.Stored), "other key"), QString::fromUtf8(C.Plain)) << C.Plain;
    }
}

TEST(StoredText, LayoutIsLengthTextAndZeroFill)
{
    const QString Text = QString::fromUtf8("Ёжик");
    // The text is encrypted with "k" but opened with BaseKey(), which shows which key is really at
    // work.
    const QByteArray Plain = BlowfishEcbLE(BaseKey(), QByteArray::fromBase64(EncryptText(Text, "k").toLatin1()), false);
    // The length counts UTF-8 bytes, not characters: four Cyrillic letters make 8. With the length
    // that is 12 bytes, so four zeros fill the second block. The explicit 4 is needed because the
    // literal contains zero bytes.
    EXPECT_EQ(Plain.toHex(), (QByteArray("\x08\x00\x00\x00", 4) + Text.toUtf8() + QByteArray(4, '\0')).toHex());
}

TEST(StoredText, RoundTripsAroundBlockBoundaries)
{
    QStringList Texts = {QString(),
                         "abcd",
                         "abcde",
                         "twelve bytes",
                         QString(100, QChar('x')),
                         QString::fromUtf8("Каталог товаров: «цена» 1 234,50 ₽"),
                         QString::fromUtf8("😀 emoji")};
    // A text fills its blocks exactly when its size plus 4 is a multiple of 8, so lengths 1 to 20
    // meet that limit at 4, 12 and 20 and pass on both sides of the first two.
    for (int Length = 1; Length <= 20; ++Length)
        Texts << QString(Length, QChar('a' + Length));
    for (const QString &Text : Texts) {
        SCOPED_TRACE(Text.toStdString());
        const QString Stored = EncryptText(Text, "key");
        // Rounds up to whole blocks: "abcde" gives (4 + 5 + 7) / 8 = 2 blocks. Those 16 bytes
        // become 4 * ((16 + 2) / 3) = 24 Base64 characters, padding included.
        const qsizetype Blocks = (4 + Text.toUtf8().size() + 7) / 8;
        EXPECT_EQ(Stored.size(), 4 * ((Blocks * 8 + 2) / 3));
        EXPECT_EQ(DecryptText(Stored, "key"), Text);
    }
    EXPECT_EQ(EncryptText(QString(), QString()).size(), 12);
}

TEST(StoredText, CallKeyDoesNotChangeTheResult)
{
    const QString Text = QString::fromUtf8("значение");
    // The key passed in a call has no influence, so a value written under one call key stays
    // readable under another.
    EXPECT_EQ(EncryptText(Text, "one"), EncryptText(Text, QString::fromUtf8("другой ключ")));
    EXPECT_EQ(DecryptText(EncryptText(Text, "one"), "two"), Text);
}

TEST(StoredText, StoredVariantsUseTheDatabaseKey)
{
    // The stored-value key outlives this test, so it is saved here and put back at the end. The
    // checks between are EXPECT, which go on after a failure; a failed ASSERT would return and
    // leave the changed key behind.
    const QString Saved = StoredValueKey();
    SetStoredValueKey("per-database key");
    EXPECT_EQ(StoredValueKey(), "per-database key");
    const QString Text = "12345";
    EXPECT_EQ(EncryptStoredText(Text), EncryptText(Text, "per-database key"));
    EXPECT_EQ(DecryptStoredText(EncryptStoredText(Text)), Text);
    // Text encrypted with an empty key is read as well, since the key handed on does not affect
    // the result.
    EXPECT_EQ(DecryptStoredText(EncryptText(Text, QString())), Text);
    SetStoredValueKey(Saved);
}

TEST(StoredText, CharactersOutsideTheAlphabetAreSkipped)
{
    const QString Text = QString::fromUtf8("Привет, мир");
    QString Stored = EncryptText(Text, QString());
    // The later position is filled first, so that the insertion at 3 does not shift it.
    Stored.insert(8, "\r\n");
    Stored.insert(3, QString::fromUtf8(" ж "));
    EXPECT_EQ(DecryptText(Stored, QString()), Text);
}

// Encrypts raw bytes without EncryptText, so a test can write a length that does not fit the text.
// Plain must consist of whole blocks, as a partial one would be dropped.
QString StoredBlocks(const QByteArray &Plain, const QByteArray &Key = BaseKey())
{
    return QString::fromLatin1(BlowfishEcbLE(Key, Plain, true).toBase64());
}

TEST(StoredText, DamagedInputGivesEmptyText)
{
    const QString Good = EncryptText("some longer value", QString());
    // Good.left(12) decodes to 9 bytes, so one block remains: a length of 17 with only four text
    // bytes behind it. The literals are split after the length because a hex escape would
    // otherwise swallow the letters "abcd", and their sizes are given because some contain zero
    // bytes.
    const QString Cases[] = {
        QString(),
        "not base64 at all!",
        "AAAA",
        "====",
        QString::fromUtf8("ёёёё"),
        Good.left(12), // length says more than is left
        StoredBlocks(QByteArray("\xff\xff\xff\xff"
                                "abcd",
                                8)), // negative length
        StoredBlocks(QByteArray("\x00\x00\x00\x80"
                                "abcd",
                                8)), // most negative length
        StoredBlocks(QByteArray("\xff\xff\xff\x7f"
                                "abcd",
                                8)), // length no memory holds
        StoredBlocks(QByteArray("\x05\x00\x00\x00"
                                "abcdefghijkl",
                                16),
                     Hex("0123456789ABCDEF")), // wrong key
    };
    // Damage is reported only as empty text, so a caller cannot tell it from a stored empty value.
    for (const QString &Cipher : Cases)
        EXPECT_EQ(DecryptText(Cipher, QString()), QString()) << Cipher.toStdString();
}

// Random input never crashes and never yields more text than it carries: less than one block gives nothing, and a
// text is at most the bytes after the 4-byte length. Random texts come back unchanged through the cipher.
TEST(StoredText, RandomInputGivesNothingOrNoMoreThanItCarries)
{
    // The fixed seed makes each run use the same inputs, so a failure can be repeated.
    QRandomGenerator Random(20240501);
    for (int Round = 0; Round < 2000; ++Round) {
        // The upper bound is excluded: sizes run from 0 to 63, which includes inputs shorter than
        // one block.
        QByteArray Bytes(Random.bounded(0, 64), '\0');
        for (char &B : Bytes)
            B = static_cast<char>(Random.bounded(256));
        const QString Raw = DecryptText(QString::fromLatin1(Bytes), QString());
        // Here the random bytes themselves are read as Base64, where four characters carry three
        // bytes. For 63 characters that is at most 47 bytes, or 43 after the length; qMax keeps
        // the limit from going below zero.
        EXPECT_LE(Raw.toUtf8().size(), qMax<qsizetype>(0, Bytes.size() * 3 / 4 - 4));
        const QString Text = DecryptText(QString::fromLatin1(Bytes.toBase64()), QString());
        if (Bytes.size() < 8)
            EXPECT_EQ(Text, QString()) << Bytes.toHex().toStdString();
        EXPECT_LE(Text.toUtf8().size(), qMax<qsizetype>(0, Bytes.size() - 4)) << Bytes.toHex().toStdString();

        QString Plain;
        // The number of characters, 0 to 39, is drawn once at the start of the loop.
        for (int I = Random.bounded(0, 40); I > 0; --I) {
            // Either printable ASCII or Cyrillic, one or two bytes each in UTF-8, so byte sizes
            // vary against the blocks. Neither range contains surrogates, so a single QChar holds
            // a whole character.
            const char32_t Code =
                Random.bounded(2) ? char32_t(Random.bounded(0x20, 0x7f)) : char32_t(Random.bounded(0x400, 0x4ff));
            Plain += QChar(Code);
        }
        EXPECT_EQ(DecryptText(EncryptText(Plain, QString()), QString()), Plain);
    }
}

} // namespace
