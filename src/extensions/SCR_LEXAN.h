// Compiler of the calculation language: turns a program such as «RESULT = ROUND(@FPRICE * 1.2, 2, rsMid)» into
// stack machine instructions, runs them and gives the value of the first assignment that ran.
#pragma once

#include "core/uTemplateRow.h"
#include "extensions/SCR_PARSE.h"
#include "extensions/SCR_VM.h"

#include <QStringList>
#include <utility>
#include <vector>

class TScriptLexAn
{
public:
    TScriptLexAn();

    // The row whose fields "@" names read (not owned; may be null: every field then reads as an empty text).
    const TTemplateRow *Row = nullptr;
    // The program text.
    QString Source;
    // What the texts joined by a run may take (not owned); none: a budget of the default limit for each run.
    TTextBudget *Budget = nullptr;
    // The code of the last compilation.
    TCode Code;

    // Compiles and runs the program; an empty value when it produced none. Raises on the one fatal compile error
    // (a missing ")") and on failures of the run. A Source that was compiled by the last compilation is not compiled
    // again: only the values of its "@" fields are read anew from Row.
    TCalcValue Execute();
    // Fills Code from Source.
    void Compile();
    // The reports of the last compilation (messages that do not stop it), in order.
    const QStringList &Messages() const { return FMessages; }

private:
    void Report(const QString &message);
    void Expect(const QString &text, int kind);
    int Emit(int opcode, const TCalcValue &value = TCalcValue());
    void Next();
    void Statement();
    void Assignment();
    void Conditional();
    void Branch();
    void Expression();
    void Term();
    void Factor();
    void NegatedFactor();
    // Compiles a name (ROUND call, field, variable); false when the name is not known (nothing emitted).
    bool Name();
    void RoundCall();
    bool FindVariable(const QString &name, TCalcValue &value) const;
    QString FieldText(const TTemplateField &field) const;

    std::vector<std::pair<QString, TCalcValue>> FVariables;
    // The source of the last compilation that completed, and the instructions in Code that push a field's value.
    QString FCompiledSource;
    bool FCompiled = false;
    std::vector<std::pair<std::size_t, TTemplateField>> FFieldPushes;
    QStringList FMessages;
    TLexAnalyst *FLex = nullptr;
    int FNesting = 0;
};
