// Counter variables: a number that advances every time it is inserted.

#include "foundation/errors.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"

#include <limits>

namespace bvx {

TQozVariable::TQozVariable(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                           const QString &nDesc, const QString &)
    : TCustomQozPhrase(dtVariable, pMain, pFile, pData, nDesc)
{
    fPasteType = 1;
}

// Loading first makes the comparison run against the saved number. An equal value returns before
// CheckCanChange is asked and leaves the node unmodified.
void TQozVariable::SetValue(int v)
{
    CheckSQLLoaded(false);
    if (v == fValue || !CheckCanChange(false, false))
        return;
    fValue = v;
    DoModified(true);
}

void TQozVariable::SetIncrement(int v)
{
    CheckSQLLoaded(false);
    if (v == fIncrement || !CheckCanChange(false, false))
        return;
    fIncrement = v;
    DoModified(true);
}

// The text is taken before the counter moves: with value 5 and increment 2 it returns "5" and
// leaves 7 for the next call.
QString TQozVariable::AsText()
{
    CheckSQLLoaded(false);
    const QString text = QString::number(fValue);
    UpdateValue();
    return text;
}

void TQozVariable::UpdateValue()
{
    CheckSQLLoaded(false);
    const MacroServices *macros = Services().macros;
    if (fIncrement == 0 || (macros && macros->IsMacroPreviewMode()))
        return;
    // The 64-bit sum shows when the int range is left. 2147483647 plus 1 stores the wrapped
    // -2147483648 and then throws, before the handler, DoModified and SaveAllSQL run.
    const qint64 sum = qint64(fValue) + fIncrement;
    fValue = int(quint32(qint64(fValue) + fIncrement));
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
        throw ERangeError(QStringLiteral("Integer overflow"));
    if (TQozMainFile *main = ParentMainFile(); main && main->HasDataUpdatedHandler())
        main->OnDataUpdated(this);
    DoModified(true);
    SaveAllSQL(false);
}

void TQozVariable::Assign(TCustomQozData *source)
{
    // Going through the setters keeps their permission check and change marking. Another kind of
    // source gets only the base assignment.
    if (auto *v = dynamic_cast<TQozVariable *>(source)) {
        SetValue(v->Value());
        SetIncrement(v->Increment());
    }
    TCustomQozPhrase::Assign(source);
}

} // namespace bvx
