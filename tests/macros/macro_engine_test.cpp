// Dispatcher, execution state, options and the static expander.
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "macros/static_expander.h"
#include "qstring_print.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// What the dispatcher last handed to RecordingHandler.
QString gLastParams;
bool RecordingHandler(const QString &P)
{
    gLastParams = P;
    // Echoing the parameters as the result lets a test also see what the dispatcher does to a
    // result afterwards.
    MacroResult = P;
    return true;
}
} // namespace

TEST(MacroDispatch, UnknownAndMissingHandlers)
{
    // A body that cannot be run sets only the error code; the earlier result and detail must
    // survive the failed call.
    for (const char16_t *body : {u"nosuch x", u"ENTER", u"setvar -var a"}) {
        MacroResult = u"kept"_qs;
        MacroErrorDetail = u"detail"_qs;
        EXPECT_FALSE(ExecuteMacro(QString::fromUtf16(body)));
        EXPECT_EQ(MacroError, kMacroErrUnknown);
        EXPECT_EQ(MacroResult, u"kept"_qs);
        EXPECT_EQ(MacroErrorDetail, u"detail"_qs);
    }
}

TEST(MacroDispatch, EscapesAroundHandlers)
{
    // After C++ unescaping the body holds three backslashes before the brace, and the result has
    // the same three: the handler's work leaves the macro escape intact.
    ASSERT_TRUE(ExecuteMacro(u"uppercase a\\\\\\}b"_qs));
    EXPECT_EQ(MacroResult, u"A\\\\\\}B"_qs);
    ASSERT_TRUE(ExecuteMacro(u"length"_qs));
    EXPECT_EQ(MacroResult, u"0"_qs);
    // loop keeps the macro escapes, only variables and bars are resolved
    const TMacroProc loop = MacroRow(25).MacroProc;
    // The macro table is shared by all tests, so the real handler of row 25 is kept and put back
    // after the call.
    SetMacroProc(25, RecordingHandler);
    // The handler gets the three-backslash braces untouched, while \{{v\}} arrives as {{v}} and
    // ~pipe~ as a bar.
    ASSERT_TRUE(ExecuteMacro(u"loop \\\\\\{#x\\\\\\} \\{{v\\}} ~pipe~"_qs));
    EXPECT_EQ(gLastParams, u"\\\\\\{#x\\\\\\} {{v}} |"_qs);
    SetMacroProc(25, loop);
    // results of rows that bring outside text are made inert
    SetMacroProc(22, RecordingHandler);
    // The echoed {#date} comes back with escaped braces, so a later pass over the result does not
    // run it as a macro.
    ASSERT_TRUE(ExecuteMacro(u"env {#date}"_qs));
    EXPECT_EQ(MacroResult, u"\\\\\\{#date\\\\\\}"_qs);
    SetMacroProc(22, nullptr);
}

TEST(MacroDispatch, ErrorTextsKeysAndLastValues)
{
    // Only id 1159 has a %s, which shows where the detail goes; the other ids just name
    // themselves.
    MacroDispatchHooks().TranslateStr = [](int id) {
        return id == 1159 ? u"Bad value %s"_qs : u"Text %1"_qs.arg(id);
    };
    QString t;
    // Three cases: a code without detail gives the plain text, a detail without code stands alone,
    // and with both the detail fills the %s.
    MacroError = 1157;
    MacroErrorDetail.clear();
    GetMacroErrorText(t);
    EXPECT_EQ(t, u"Text 1157"_qs);
    MacroError = 0;
    MacroErrorDetail = u"only"_qs;
    GetMacroErrorText(t);
    EXPECT_EQ(t, u"only"_qs);
    MacroError = 1159;
    MacroErrorDetail = u"x"_qs;
    GetMacroErrorText(t);
    EXPECT_EQ(t, u"Bad value x"_qs);
    MacroDispatchHooks().TranslateStr = nullptr;

    // Several launch codes share a text: 27 and 31 give 1154, 32 and 0 give 1155.
    for (auto [code, id] : {std::pair{2, 1150}, {3, 1151}, {11, 1152}, {5, 1153}, {27, 1154},
                            {31, 1154}, {32, 1155}, {0, 1155}}) {
        SetLaunchErrorCode(code);
        EXPECT_EQ(MacroError, id) << code;
    }

    // Starting an execution sets the key counter back to 0. Each key takes the next number, so the
    // same macro text used twice gets two keys. Preview gives an empty key and uses up no number,
    // hence 2 after it and not 3.
    InitMacroExecution(nullptr);
    EXPECT_EQ(MakeMacroCacheKey(u"a"_qs), u"0|a"_qs);
    EXPECT_EQ(MakeMacroCacheKey(u"a"_qs), u"1|a"_qs);
    SetMacroPreviewMode(true, false);
    EXPECT_EQ(MakeMacroCacheKey(u"a"_qs), QString());
    SetMacroPreviewMode(false, false);
    EXPECT_EQ(MakeMacroCacheKey(u"a"_qs), u"2|a"_qs);

    StoreLastValue(u"k"_qs, u"v1"_qs);
    StoreLastValue(u"k"_qs, u"v2"_qs);
    // Only @LAST is replaced by the stored value, here the newer of the two; other text passes
    // through.
    EXPECT_EQ(ResolveLastValue(u"k"_qs, u"@LAST"_qs), u"v2"_qs);
    EXPECT_EQ(ResolveLastValue(u"k"_qs, u"other"_qs), u"other"_qs);
}

TEST(MacroState, PreviewTempValuesAndCaches)
{
    auto &s = MacroState();
    s.TempMacroValues = {{u"a"_qs, u"1"_qs}};
    // Entering preview saves the temporary values. The repeated call must not save again, or
    // "changed" would overwrite the saved "1". Leaving puts the saved entries back but keeps those
    // added meanwhile, so b survives.
    SetMacroPreviewMode(true, true);
    s.TempMacroValues[u"a"_qs] = u"changed"_qs;
    SetMacroPreviewMode(true, true); // no second copy
    s.TempMacroValues[u"b"_qs] = u"new"_qs;
    SetMacroPreviewMode(false, true);
    EXPECT_EQ(s.TempMacroValues.value(u"a"_qs), u"1"_qs);
    EXPECT_EQ(s.TempMacroValues.value(u"b"_qs), u"new"_qs);

    // The flag carries the caches over the next start only: finishing clears it, and the start
    // after that empties them.
    s.KeepMacroCaches = true;
    s.MacroValueCache.insert(u"k"_qs, u"v"_qs);
    InitMacroExecution(nullptr);
    EXPECT_TRUE(s.MacroValueCache.contains(u"k"_qs));
    FinishMacroExecution();
    EXPECT_FALSE(s.KeepMacroCaches);
    InitMacroExecution(nullptr);
    EXPECT_FALSE(s.MacroValueCache.contains(u"k"_qs));

    // The first argument is the text before the word. A full stop, a line break or no text at all
    // gives a capital, even after "e.g."; after a comma the capital is lowered.
    EXPECT_EQ(ApplyAutoCase(u"end. "_qs, u"word"_qs), u"Word"_qs);
    EXPECT_EQ(ApplyAutoCase(u"e.g. "_qs, u"word"_qs), u"Word"_qs);
    EXPECT_EQ(ApplyAutoCase(u"a, "_qs, u"Word"_qs), u"word"_qs);
    EXPECT_EQ(ApplyAutoCase(QString(), u"word"_qs), u"Word"_qs);
    EXPECT_EQ(ApplyAutoCase(u"x\n"_qs, u"word"_qs), u"Word"_qs);
    s.OutputTail.clear();
    // Only the last four characters are kept. With true, option text is treated differently: a
    // plain cut would leave " val" with its space.
    AppendOutputTail(u"abcdef"_qs, false);
    EXPECT_EQ(s.OutputTail, u"cdef"_qs);
    s.OutputTail.clear();
    AppendOutputTail(u"x -opt val"_qs, true);
    EXPECT_EQ(s.OutputTail, u"val"_qs);
}

TEST(MacroOptions, OccurrenceParts)
{
    // Both options are found in either order. mid and chopped take off the "{#" and "}", as the
    // splitter expects the bare body; YWJj is Base64 for abc.
    for (const char16_t *occ : {u"{#date -f x -variablename v -embeddata YWJj}",
                                u"{#date -f x -embeddata YWJj -variablename v}"}) {
        QString var, embed, rest;
        SplitMacroBody(QString::fromUtf16(occ).mid(2).chopped(1), var, embed, rest);
        EXPECT_EQ(var, u"v"_qs);
        EXPECT_EQ(embed, u"abc"_qs);
        EXPECT_EQ(rest, u"date -f x"_qs);
    }
    QString var, embed, rest;
    // Data that does not decode gives an empty value, yet the option is still cut from the rest.
    SplitMacroBody(u"date -embeddata !!notbase64"_qs, var, embed, rest);
    EXPECT_EQ(embed, QString());
    EXPECT_EQ(rest, u"date"_qs);
    // The option name is matched by case, so the upper-case form sets no variable.
    SplitMacroBody(u"date -VARIABLENAME v"_qs, var, embed, rest);
    EXPECT_EQ(var, QString());

    QString name, norm, params;
    TQozMacroType kind = 0;
    // The name is lowered for lookup, while the normalised occurrence keeps its letter case and
    // loses just the variable option.
    ParseMacroOccurrence(u"{#Insert ref -variablename w}"_qs, var, name, norm, kind, params);
    EXPECT_EQ(name, u"insert"_qs);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(params, u"ref"_qs);
    EXPECT_EQ(norm, u"{#Insert ref}"_qs);
    EXPECT_EQ(GetVariableNameOption(u"{#x a -variablename nm}"_qs), u"nm"_qs);
    EXPECT_EQ(RemoveVariableNameOption(u"{#x a -variablename nm -b c}"_qs), u"{#x a -b c}"_qs);
}

TEST(MacroOptions, FixedParsers)
{
    // Each option has a fixed slot whatever its order in the text; a switch without a value stores
    // "1" and an absent option stays empty.
    const auto ins = ParseInsertParams(u"ref -item 2 -random"_qs);
    EXPECT_EQ(ins[0], u"ref"_qs);
    EXPECT_EQ(ins[1], u"1"_qs);
    EXPECT_EQ(ins[4], u"2"_qs);
    EXPECT_EQ(ins[2], QString());
    // Values lose their outer spaces, and the name comes first although it was written last.
    const auto sv = ParseSetVarParams(u"-value  12  -var name "_qs);
    EXPECT_EQ(sv[0], u"name"_qs);
    EXPECT_EQ(sv[1], u"12"_qs);
    // -folder is also the start of -folderid, so the two must not be mixed up.
    const auto sp = ParseSetPhraseParams(u"-folderid F -folder G -content c"_qs);
    EXPECT_EQ(sp[4], u"F"_qs);
    EXPECT_EQ(sp[0], u"G"_qs);
    EXPECT_EQ(sp[2], u"c"_qs);
    const auto st = ParseSetParams(u"-name n -content c -save"_qs);
    EXPECT_EQ(st[0], u"n"_qs);
    EXPECT_EQ(st[1], u"c"_qs);
    EXPECT_EQ(st[2], u"1"_qs);
    QStringList parts;
    QString folder;
    // Without -delim nothing is split, even with commas in the text.
    ParseExplodeParams(u"a,b,c"_qs, parts, folder);
    EXPECT_TRUE(parts.isEmpty());
    ParseExplodeParams(u"a,b -delim , -folder  F "_qs, parts, folder);
    EXPECT_EQ(folder, u"F"_qs);
    EXPECT_EQ(parts.size(), 2);
    // The main text ends at the first listed option; the list need not follow the order in the
    // text.
    const auto o = ScanMacroOptions(u"Hello World -count 5 -from 7"_qs, {u"-from"_qs, u"-count"_qs});
    EXPECT_EQ(o.Main, u"Hello World"_qs);
    EXPECT_EQ(o.Value(u"-from"_qs), u"7"_qs);
    EXPECT_EQ(o.Value(u"-count"_qs), u"5"_qs);
}

namespace
{
// Stands in for a phrase node; only the NodeInsertText hook below looks inside it.
struct TFakeNode {
    QString Text;
};
} // namespace

TEST(StaticExpander, Previews)
{
    EXPECT_EQ(ExpandMacrosStatic(u"no macros here"_qs), u"no macros here"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"a {#input x} b"_qs), u"a [input] b"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{#nosuch 1}"_qs), u"[nosuch]"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{#date -f yyyy-mm-dd}"_qs),
              QDate::currentDate().toString(u"yyyy-MM-dd"_qs));
    // The inner macro runs first: AbC becomes abc, then "abc x" becomes ABC X.
    EXPECT_EQ(ExpandMacrosStatic(u"{#uppercase {#lowercase AbC} x}"_qs), u"ABC X"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"<{#regexget -text abc}>"_qs), u"<>"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{{var}} \\\\\\{#date}"_qs), u"{{var}} \\\\\\{#date}"_qs);
    // The preview shows the name in brackets in place of the file's content.
    EXPECT_EQ(ExpandMacrosStatic(u"{#textfile /etc/passwd}"_qs), u"[textfile]"_qs);
    EXPECT_FALSE(IsMacroPreviewMode());

    // Nested as deep as a phrase's expansion goes, every level runs; deeper
    // levels stay names, however long the text (5,000 levels are 60 KB).
    const auto nested = [](int Levels) {
        return QString(u"{#uppercase "_qs).repeated(Levels) + u"x"_qs + QString(u"}"_qs).repeated(Levels);
    };
    EXPECT_EQ(ExpandMacrosStatic(nested(20)), u"X"_qs);
    // At 21 levels the innermost stays a bracketed name, which the 20 outer ones then turn to
    // capitals.
    EXPECT_EQ(ExpandMacrosStatic(nested(21)), u"[UPPERCASE]"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"a "_qs + nested(5000) + u" b"_qs), u"a [UPPERCASE] b"_qs);
    // A shallow text works again after the deep one, so no depth is left over.
    EXPECT_EQ(ExpandMacrosStatic(nested(3)), u"X"_qs);

    // phrase references through the lookup hooks
    TFakeNode one{u"first"_qs}, two{u"second"_qs};
    // These pointers are only handles: they do not point to real nodes and may be read only after
    // casting back.
    auto *n1 = reinterpret_cast<TCustomQozData *>(&one);
    auto *n2 = reinterpret_cast<TCustomQozData *>(&two);
    auto &h = PhraseLookupHooks();
    // The hooks are global and these lambdas hold references to locals, so the reset at the end
    // must come before the locals go.
    h.FindPhrasesByRef = [&](QList<TCustomQozData *> &l, const QString &ref) {
        if (ref == u"one")
            l << n1;
        if (ref == u"many")
            l << n1 << n2;
    };
    h.FindNodeByPath = [&](const QString &path, bool) {
        return path == u"id2" ? n2 : nullptr;
    };
    h.NodeInsertText = [](TCustomQozData *n, QString &t) {
        t = reinterpret_cast<TFakeNode *>(n)->Text;
        return true;
    };
    EXPECT_EQ(ExpandMacrosStatic(u"{#insert one}"_qs), u"first"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{#insert x -id id2}"_qs), u"second"_qs);
    // Two matches without -item are ambiguous and leave the name; -item counts from 1, so 2 picks
    // "second".
    EXPECT_EQ(ExpandMacrosStatic(u"{#insert many}"_qs), u"[insert]"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{#insert many -item 2}"_qs), u"second"_qs);
    EXPECT_EQ(ExpandMacrosStatic(u"{#insert none}"_qs), u"[insert]"_qs);
    h = TPhraseLookupHooks();
}
