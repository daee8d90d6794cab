/*
 * Turns the form macros of a phrase into one dialog and puts the answers back into the text. The
 * loop scans Text from left to right, hands each form macro to a TFormular and leaves a numbered
 * placeholder behind. Only when the form closes with 1 are the placeholders exchanged for the
 * results of GetValueByPos. Positions from the macro scanner count from 1 and QString counts from
 * 0, hence the a - 1.
 */
#include "macroforms/form_pass.h"

#include "macroforms/form_field_builder.h"
#include "macros/form_field_names.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"

#include <QApplication>

#include <limits>
#include <memory>

namespace bvx
{

int FormPass(QString &Text, const TParseFormsCallback &Preview, QPoint *Position)
{
    auto form = std::make_unique<TFormular>();
    form->Clear(false);
    form->ParseFormsProc = Preview;
    QList<int> placeholders;
    int from = 1;
    for (;;) {
        bool isVar = false;
        const int a = FindNextMacroStart(Text, from, isVar);
        const int b = a > 0 ? FindMacroEnd(Text, a + 2, isVar) : 0;
        if (a <= 0 || b <= 0)
            break;
        if (isVar) {
            // A variable that holds one form macro is that macro.
            const QString name = Text.mid(a + 1, b - a - 2);
            QString plain;
            if (MacroState().OuterContext && SingleMacroVariableHook && SingleMacroVariableHook(name, plain) &&
                plain.startsWith(u"{#") && MacroKindOf(QStringView(plain).mid(2)) == 7) {
                // For a variable, b is the first of two closing characters, so b + 1 ends the
                // occurrence: with a = 1 and b = 7, eight characters are replaced. Scanning
                // resumes at a, so the inserted form macro is itself read as a field.
                Text.replace(a - 1, b + 1 - a + 1, plain);
                from = a;
            } else {
                from = b + 2;
            }
            continue;
        }
        const QString occurrence = Text.mid(a - 1, b - a + 1);
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occurrence, varName, name, normalized, kind, params);
        const int type = kind == 7 ? FormControlTypeOfName(name) : 127;
        if (type == 127) {
            from = b + 1;
            continue;
        }
        QString placeholder;
        if (type != -1)
            placeholder = QStringLiteral("{#formvalue %1}").arg(form->FormControls());
        form->AddControl(type, params, QString());
        Text.replace(a - 1, b - a + 1, placeholder);
        from = a + int(placeholder.size());
    }
    if (form->FormControls() == 0)
        return 1;
    if (Position && Position->x() != std::numeric_limits<int>::min())
        form->move(*Position);
    const int result = form->ProcShowForm();
    // ProcShowForm can return 1 without opening the window; Position then keeps its old value.
    if (Position && form->WasShown)
        *Position = form->pos();
    if (result != 1)
        return 0;
    // From the last position down, so that "{#formvalue 1}" never meets "{#formvalue 10}".
    for (int i = form->FormControls() - 1; i >= 0; --i)
        Text.replace(QStringLiteral("{#formvalue %1}").arg(i), form->GetValueByPos(i));
    return 2;
}

} // namespace bvx
