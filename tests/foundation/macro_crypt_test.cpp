#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QString E(const QString &S)
{
    return EncryptStr(S, GetMacroKey(), GetCodecIV());
}

} // namespace

TEST(EncryptMacroText, PiecesThatAreEnciphered)
{
    struct Case {
        QString in;
        bool rtf;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("Hi {#calc 1+2} {{v}}"), false,
         QStringLiteral("Hi {#calc ") + E(QStringLiteral("1+2")) + QStringLiteral("} {{v}}")},
        {QStringLiteral("no macros {{v}} at all"), false, QStringLiteral("no macros {{v}} at all")},
        {QStringLiteral("{#date}"), false, QStringLiteral("{#date}")},
        {QStringLiteral("{#Calc 1}"), false,
         QStringLiteral("{#Calc ") + E(QStringLiteral("1")) + QStringLiteral("}")},
        // A nested macro keeps its name; the text around it is enciphered.
        {QStringLiteral("{#outer a {#inner b} c}"), false,
         QStringLiteral("{#outer ") + E(QStringLiteral("a ")) + QStringLiteral("{#inner ") +
             E(QStringLiteral("b")) + QStringLiteral("}") + E(QStringLiteral(" c")) +
             QStringLiteral("}")},
        // Text before a variable inside a parameter stays with it, unchanged.
        {QStringLiteral("{#calc x{{v}}y}"), false,
         QStringLiteral("{#calc x{{v}}") + E(QStringLiteral("y")) + QStringLiteral("}")},
        // An empty parameter text stays empty.
        {QStringLiteral("{#calc }"), false, QStringLiteral("{#calc }")},
        // Escaped braces are part of the text.
        {QStringLiteral("{#calc a\\\\\\}b}"), false,
         QStringLiteral("{#calc ") + E(QStringLiteral("a\\\\\\}b")) + QStringLiteral("}")},
        {QStringLiteral("\\\\\\{#calc 1}"), false, QStringLiteral("\\\\\\{#calc 1}")},
        // RTF: the backslashes of "\{#" and "\}" stay outside every enciphered piece.
        {QStringLiteral("{\\rtf1 \\{#calc 1+2\\}}"), true,
         QStringLiteral("{\\rtf1 \\{#calc ") + E(QStringLiteral("1+2")) + QStringLiteral("\\}}")},
        {QStringLiteral("\\{#a x \\{#b y\\} z\\}"), true,
         QStringLiteral("\\{#a ") + E(QStringLiteral("x ")) + QStringLiteral("\\{#b ") +
             E(QStringLiteral("y")) + QStringLiteral("\\}") + E(QStringLiteral(" z")) +
             QStringLiteral("\\}")},
        // A bare "}" closes an RTF group, not the macro: nothing is cut off.
        {QStringLiteral("{\\rtf1 \\{#calc 1+2}"), true, QStringLiteral("{\\rtf1 \\{#calc 1+2}")},
        // Names are compared in lower case, not case-folded: long s is no "s".
        {QStringLiteral("{#\u017Fetphrase 1}"), false,
         QStringLiteral("{#\u017Fetphrase ") + E(QStringLiteral("1")) + QStringLiteral("}")},
        // An unbalanced macro ends the walk; the rest is copied.
        {QStringLiteral("{#calc 1+2"), false, QStringLiteral("{#calc 1+2")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncryptMacroText(c.in, false, c.rtf), c.out) << c.in.toStdString();
}

TEST(EncryptMacroText, ExcludedMacrosStayPlain)
{
    const char *names[] = {"insert",          "msgbox",    "embed", "docgen",
                           "formphrasecombo", "setphrase", "MsgBox"};
    for (const char *n : names) {
        const QString text = QStringLiteral("a {#%1 secret {#calc 1}} b").arg(QLatin1String(n));
        EXPECT_EQ(EncryptMacroText(text, false, false), text) << n;
        EXPECT_EQ(DecryptMacroText(text, false, false, false), text) << n;
    }
}

TEST(DecryptMacroText, InvertsEncryption)
{
    const QString plain[] = {
        QStringLiteral("Hi {#calc 1+2} {{v}}"),
        QStringLiteral("{#if {#var x}=1 then {#key enter} else {{name}}}"),
        QStringLiteral("{#sql select * from t where a = '{{v}}'; }"),
        QStringLiteral("{#calc a\\\\\\}b} and \\\\\\{#not a macro}"),
        QStringLiteral("{#a {#b {#c deep} x} y} {#date}"),
        QStringLiteral("{#calc 1+2"),
        QStringLiteral("{#calc {#x 1} {#y"),
        QStringLiteral("}} {{ {# } {#a b}"),
        QStringLiteral("{{#calc 1}}"),
        QStringLiteral("{{#calc 1}"),
        QStringLiteral("{#insert keep {#calc 1}} {#embed k} {#calc ä €}"),
        QStringLiteral("\\{{v\\}} {#m p\\{{q}}"),
        QString(),
    };
    for (const QString &s : plain) {
        const QString enc = EncryptMacroText(s, false, false);
        EXPECT_EQ(DecryptMacroText(enc, false, false, false), s) << s.toStdString();
    }
    const QString rtf[] = {
        QStringLiteral("{\\rtf1\\ansi \\{#calc 1+2\\}\\par}"),
        QStringLiteral("{\\rtf1 \\{#if \\{#var x\\}=1 then {{v}}\\} tail}"),
        QStringLiteral("{\\rtf1 \\{#msgbox hi\\} \\{#calc 2\\}}"),
        QStringLiteral("{\\rtf1 \\{#calc 1+2}"),
    };
    for (const QString &s : rtf) {
        const QString enc = EncryptMacroText(s, false, true);
        EXPECT_EQ(DecryptMacroText(enc, false, true, false), s) << s.toStdString();
    }
}

TEST(DecryptMacroText, EarlierExclusionListAndUpgrade)
{
    // Text enciphered in the earlier form: "embed" parameters were enciphered too.
    const QString old = QStringLiteral("{#embed ") + E(QStringLiteral("file.txt")) +
                        QStringLiteral("} {#msgbox hi} {#calc ") + E(QStringLiteral("1")) +
                        QStringLiteral("}");
    EXPECT_EQ(DecryptMacroText(old, false, false, true),
              QStringLiteral("{#embed file.txt} {#msgbox hi} {#calc 1}"));
    // The current list leaves such a parameter alone.
    EXPECT_TRUE(DecryptMacroText(old, false, false, false)
                    .startsWith(QStringLiteral("{#embed ") + E(QStringLiteral("file.txt"))));
    // Decrypt old, encrypt new: "embed" becomes readable, "calc" stays enciphered.
    EXPECT_EQ(UpdEncryptMacroText(old, false),
              QStringLiteral("{#embed file.txt} {#msgbox hi} {#calc ") + E(QStringLiteral("1")) +
                  QStringLiteral("}"));
    const QString oldRtf =
        QStringLiteral("\\{#embed ") + E(QStringLiteral("f")) + QStringLiteral("\\}");
    EXPECT_EQ(UpdEncryptMacroText(oldRtf, true), QStringLiteral("\\{#embed f\\}"));
}

TEST(EncryptMacroText, InsideParametersWithoutMacros)
{
    // Called on a parameter text directly, all of it is one piece.
    EXPECT_EQ(EncryptMacroText(QStringLiteral("1+2"), true, false), E(QStringLiteral("1+2")));
    EXPECT_EQ(DecryptMacroText(E(QStringLiteral("1+2")), true, false, false),
              QStringLiteral("1+2"));
}
