#include "macros/macro_dispatch.h"

#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace bvx
{

QString MacroResult;
int MacroError = 0;
QString MacroErrorDetail;
quintptr MacroTargetWindow = 0;

namespace
{
int gCacheCounter = 0;

bool IsReEscapeRow(int row)
{
    switch (row) {
    case 30: case 31: case 32: case 33: case 34: case 36: case 37: case 38: case 39:
    case 52: case 69: case 71: case 87: case 88:
        return true;
    default:
        return false;
    }
}
} // namespace

TDataStringValueList &LastMacroValues()
{
    static TDataStringValueList l;
    return l;
}

TMacroDispatchHooks &MacroDispatchHooks()
{
    static TMacroDispatchHooks h;
    return h;
}

bool IsOutsideTextRow(int Row)
{
    // embedfile (95) escapes the text of its file itself: its other result
    // is an insertfile macro that has to run.
    switch (Row) {
    case 22: case 27: case 72: case 81: case 82: case 97: case 98: case 102:
    case 107: case 108: case 126: case 127: case 128: case 129: case 130: case 131:
    case 137: case 138: case 147:
        return true;
    default:
        return false;
    }
}

bool ReportsMacroFailure(int Row)
{
    switch (Row) {
    case 5: case 27: case 28: case 75: case 76: case 77: case 78: case 80: case 89: case 90: case 91:
    case 92: case 93: case 95: case 97: case 98: case 102: case 103: case 126: case 127: case 128:
    case 129: case 130: case 131: case 138: case 145:
        return true;
    default:
        return false;
    }
}

bool ExecuteMacro(const QString &Text)
{
    const qsizetype blank = Text.indexOf(u' ');
    const QString name = (blank < 0 ? Text : Text.left(blank)).toLower();
    QString params = blank < 0 ? QString() : Text.mid(blank + 1);
    const int row = MacroIndexOf(name);
    if (row < 0 || !MacroRow(row).MacroProc) {
        MacroError = kMacroErrUnknown;
        return false;
    }
    const bool hadEscapes = params.contains(u"\\\\\\{#"_qs) || params.contains(u"\\\\\\}"_qs) ||
                            params.contains(u"\\(*"_qs) || params.contains(u"\\*)"_qs);
    const bool reEscape = hadEscapes && IsReEscapeRow(row);
    UnescapeMacroText(params, row == 25 || row == 105 || row == 135);
    MacroError = 0;
    MacroErrorDetail.clear();
    const bool ok = MacroRow(row).MacroProc(params);
    if (ok && (reEscape || IsOutsideTextRow(row)))
        EscapeMacroText(MacroResult);
    return ok;
}

void GetMacroResult(QString &Text)
{
    Text = MacroResult;
}

void GetMacroErrorText(QString &Text)
{
    auto tr = [](int id) {
        const auto &h = MacroDispatchHooks();
        return h.TranslateStr ? h.TranslateStr(id) : QString::number(id);
    };
    if (!MacroErrorDetail.isEmpty()) {
        if (MacroError > 0) {
            QString f = tr(MacroError);
            const qsizetype at = f.indexOf(u"%s"_qs);
            Text = at < 0 ? f : f.replace(at, 2, MacroErrorDetail);
        } else {
            Text = MacroErrorDetail;
        }
    } else {
        Text = MacroError > 0 ? tr(MacroError) : QString();
    }
}

void SetLaunchErrorCode(int Code)
{
    switch (Code) {
    case 2: MacroError = kMacroErrFileNotFound; break;
    case 3: MacroError = kMacroErrPathNotFound; break;
    case 11: MacroError = kMacroErrBadFormat; break;
    case 5: MacroError = kMacroErrAccessDenied; break;
    case 27:
    case 31: MacroError = kMacroErrNoAssociation; break;
    default: MacroError = kMacroErrLaunch; break;
    }
}

QString MakeMacroCacheKey(const QString &Text)
{
    if (IsMacroPreviewMode())
        return QString();
    return QStringLiteral("%1|%2").arg(gCacheCounter++).arg(Text);
}

void ResetMacroCacheCounter()
{
    gCacheCounter = 0;
}

QString ResolveLastValue(const QString &Key, const QString &Value)
{
    if (Value.compare(u"@last"_qs, Qt::CaseInsensitive) == 0)
        return LastMacroValues().Find(Key);
    return Value;
}

void StoreLastValue(const QString &Key, const QString &Value)
{
    LastMacroValues().Insert(Key, Value, true);
}

QRect GetMacroWindowAnchor(int Mode)
{
    const auto &h = MacroDispatchHooks();
    if (Mode == 3)
        return QRect();
    if (Mode == 4)
        return h.TrayRect ? h.TrayRect() : QRect();
    return h.CaretRect ? h.CaretRect(MacroTargetWindow) : QRect();
}

void CalcMacroWindowPos(int Width, int Height, int X, int Y, QPoint &Position, bool &AtPoint)
{
    const QPoint pt(X, Y);
    QScreen *atPt = (X > INT_MIN && Y > INT_MIN) ? QGuiApplication::screenAt(pt) : nullptr;
    if (atPt) {
        Position = pt;
        AtPoint = true;
        return;
    }
    AtPoint = false;
    QScreen *s = QGuiApplication::primaryScreen();
    const QRect wa = s ? s->availableGeometry() : QRect(0, 0, 0, 0);
    Position = QPoint(wa.left() + (wa.width() - Width) / 2, wa.top() + (wa.height() - Height) / 2);
}

} // namespace bvx
