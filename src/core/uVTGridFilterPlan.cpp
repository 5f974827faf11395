// A grid filter pass: the quick filter's row text made lower-case and tag-masked in one buffer per thread, the
// column filters' words and numbers, and the rows a filter window accepts.
#include "core/uVTGridFilterPlan.h"

#include "core/uNativeSQL.h"
#include "core/uVTGridData.h"
#include "core/uVTGridMatch.h"
#include "core/uVTGridSort.h"

namespace
{

// Run looks at its stop flag before rows 0, 1024, 2048 and so on, so a request set just after a
// look waits for up to 1024 rows.
constexpr std::size_t StopCheckEvery = 1024;

// Appends a cell's text lower-cased and masked; false for a text the one-pass lowering does not take.
bool AppendLowerCell(QString &Out, QStringView Text)
{
    return AppendGridLowerText(Out, Text, true);
}

} // namespace

QString GridFilterCellText(const TVTGridDataClass &Row, int NodeIndex, const TVTGridFilterField &Field)
{
    // A text made on the main thread is final: it is returned before the key replacement below.
    if (Field.MainThreadText)
        return Field.MainThreadText(NodeIndex);
    QString text = Row.AsDisplayText(Field.DataIndex);
    // With the texts 1 = "One" and 3 = "Three", the value "1; 3" becomes "One; Three". An unknown
    // key gives an empty text but keeps its separator, so "1;9" becomes "One; ".
    if (Field.KeyedValues && !text.isEmpty()) {
        QStringList texts;
        for (const QString &key : text.split(u';'))
            texts << Field.ValueTexts.value(key.trimmed());
        text = texts.join(QStringLiteral("; "));
    }
    return text;
}

bool TVTGridFilterPlan::NeedsMainThread() const
{
    for (const TVTGridFilterField &field : QuickFields)
        if (field.MainThreadText)
            return true;
    for (const TVTGridColumnTest &test : Tests)
        if (test.Field.MainThreadText)
            return true;
    return false;
}

bool TVTGridFilterPlan::PassesQuick(const TVTGridDataClass &Row, int NodeIndex, QString &Scratch) const
{
    Scratch.clear();
    bool fast = true;
    // The space after each cell keeps neighbours apart: "ab" and "cd" are joined as "ab cd ",
    // which does not contain "bc".
    for (const TVTGridFilterField &field : QuickFields) {
        // A plain text value is read where the row keeps it.
        if (!field.KeyedValues && !field.MainThreadText && Row.ValueKind(field.DataIndex) == NativeFieldType::Text)
            fast = AppendLowerCell(Scratch, Row.TextView(field.DataIndex));
        else
            fast = AppendLowerCell(Scratch, GridFilterCellText(Row, NodeIndex, field));
        if (!fast)
            break;
        Scratch += u' ';
    }
    // One refused cell discards the whole buffer, including the cells already appended. The row is
    // then built again from all its quick fields, masking each cell first and lowering the joined
    // text last.
    if (!fast) {
        Scratch.clear();
        for (const TVTGridFilterField &field : QuickFields) {
            Scratch += MaskGridTags(GridFilterCellText(Row, NodeIndex, field));
            Scratch += u' ';
        }
        Scratch = Scratch.toLower();
    }
    if (SplitMode)
        Scratch = RemoveGridSpecialChars(Scratch);
    return GridTextHasAllWords(Scratch, QuickWords);
}

bool TVTGridFilterPlan::PassesTest(const TVTGridColumnTest &Test, const TVTGridDataClass &Row, int NodeIndex) const
{
    switch (Test.Kind) {
    case TVTGridColumnTest::ByAcceptedRows:
        // A node beyond the accepted list, such as one added after the list was made, does not
        // pass.
        return NodeIndex >= 0 && std::size_t(NodeIndex) < Test.Accepted.size() && Test.Accepted[std::size_t(NodeIndex)];
    case TVTGridColumnTest::ByNumber: {
        double cell = 0;
        // The cell text is fetched only when the filter itself is a number. A cell that does not
        // convert to a number fails the test whatever the operator is.
        return Test.FilterIsNumber && GridTextToNumber(GridFilterCellText(Row, NodeIndex, Test.Field), cell) &&
               GridNumberPasses(cell, Test.FilterValue, Test.Operator);
    }
    case TVTGridColumnTest::ByWords:
        break;
    }
    QString masked = MaskGridTags(GridFilterCellText(Row, NodeIndex, Test.Field)).toLower();
    if (Test.IgnoreSpecial)
        masked = RemoveGridSpecialChars(masked);
    return GridTextHasAllWords(masked, Test.Words);
}

bool TVTGridFilterPlan::Passes(const TVTGridDataClass *Row, int NodeIndex, QString &Scratch) const
{
    // A node without a row has no text to test, so it stays shown only while the plan holds no
    // condition at all.
    if (!Row)
        return QuickWords.isEmpty() && Tests.empty();
    if (!QuickWords.isEmpty() && !PassesQuick(*Row, NodeIndex, Scratch))
        return false;
    // The column filters are joined by "and": the first one that fails hides the row and the rest
    // are not evaluated.
    for (const TVTGridColumnTest &test : Tests)
        if (!PassesTest(test, *Row, NodeIndex))
            return false;
    return true;
}

std::vector<char> TVTGridFilterPlan::Run(const std::vector<const TVTGridDataClass *> &Rows,
                                         const std::atomic<bool> *Stop) const
{
    std::vector<char> shown(Rows.size());
    QString scratch;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        // Relaxed order is enough because the flag only asks for an end and publishes no other
        // data. The exception drops the partial result, so a caller never receives a half-filled
        // list.
        if (Stop && i % StopCheckEvery == 0 && Stop->load(std::memory_order_relaxed))
            throw EGridWorkStopped();
        // The position in Rows serves as the node index, which the accepted rows and the
        // main-thread texts are looked up by.
        shown[i] = Passes(Rows[i], int(i), scratch) ? 1 : 0;
    }
    return shown;
}
