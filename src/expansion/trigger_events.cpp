#include "expansion/trigger_events.h"

#include "foundation/hotkey_codes.h"
#include "foundation/errors.h"
#include "foundation/text_delimiters.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace bvx
{

QString CharsBefore;
QString CharsAfter;

namespace
{
const QLatin1Char Sep('|');
const QLatin1String PipeCode("~pipe~");

int32_t StrToIntOrZero(const QString &S)
{
    bool ok = false;
    const int32_t v = S.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QTime DayFractionToTime(double Value)
{
    double frac = Value - std::floor(Value);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// "hh:mm" as two-digit 24-hour hours and minutes; ":" whatever the locale.
double ReadHoursMinutes(const QString &S)
{
    const QString t = S.trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    bool okH = false, okM = false;
    int h = 0, m = 0;
    if (colon > 0) {
        h = t.left(colon).toInt(&okH);
        m = t.mid(colon + 1).toInt(&okM);
    }
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(S));
    return (h * 60 + m) / 1440.0;
}

QString FixedHoursMinutes(double Value)
{
    return DayFractionToTime(Value).toString(QStringLiteral("hh:mm"));
}
} // namespace

QString TriggerBoolToStr(bool B)
{
    return B ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TriggerStrToBool(const QString &S)
{
    const QString t = S.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
    return d != 0;
}

QString EncodeTriggerPipes(const QString &S)
{
    QString r = S;
    return r.replace(Sep, PipeCode);
}

QString DecodeTriggerPipes(const QString &S)
{
    QString r = S;
    return r.replace(PipeCode, QString(Sep));
}

QString TriggerTimeText(double Value)
{
    // The separator the user's short time format puts after the hours.
    const QString fmt = QLocale().timeFormat(QLocale::ShortFormat);
    QString sep = QStringLiteral(":");
    const qsizetype h = fmt.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (h >= 0) {
        qsizetype i = h;
        while (i < fmt.size() && fmt[i].toLower() == QLatin1Char('h'))
            ++i;
        qsizetype j = i;
        while (j < fmt.size() && fmt[j] != QLatin1Char('m'))
            ++j;
        if (j > i && j < fmt.size())
            sep = fmt.mid(i, j - i);
    }
    const QTime t = DayFractionToTime(Value);
    return QStringLiteral("%1%2%3")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString TriggerLongTimeText(double Value)
{
    // The long format without the time zone, which a day count does not carry.
    QString fmt = QLocale().timeFormat(QLocale::LongFormat);
    fmt.remove(QLatin1Char('t'));
    return QLocale().toString(DayFractionToTime(Value), fmt.trimmed());
}

// ---- base ----

TTriggerEvent::TTriggerEvent() = default;
TTriggerEvent::~TTriggerEvent() = default;

TTriggerEvent::TPieces TTriggerEvent::SplitPieces(const QString &S, int FieldCount)
{
    TPieces p;
    qsizetype start = 0;
    for (int i = 0; i < FieldCount; ++i) {
        const qsizetype from = std::max<qsizetype>(start, 1);
        const qsizetype bar = from <= S.size() ? S.indexOf(Sep, from) : -1;
        if (i == FieldCount - 1) {
            p.Values[i] = bar < 0 ? S.mid(start) : S.mid(start, bar - start);
            p.Present[i] = true;
            break;
        }
        if (bar < 0) {
            // Fewer pieces than fields: the rest belongs to the last field.
            p.Values[FieldCount - 1] = S.mid(start);
            p.Present[FieldCount - 1] = true;
            break;
        }
        p.Values[i] = S.mid(start, bar - start);
        p.Present[i] = true;
        start = bar + 1;
    }
    return p;
}

void TTriggerEvent::ReadAutoPaste(const TPieces &P)
{
    if (P[0])
        AutoPaste = TriggerStrToBool(*P[0]);
}

void TTriggerEvent::Assign(const TTriggerEvent *Event)
{
    if (!Event)
        return;
    Active = Event->Active;
    Data = Event->Data;
    AutoPaste = Event->AutoPaste;
    Level = Event->Level;
}

QString TTriggerEvent::ToString() const
{
    return QString::number(AType) + Sep + TriggerBoolToStr(AutoPaste);
}

// ---- level marker ----

void TNoneEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 2);
    ReadAutoPaste(p);
    if (p[1])
        Level = StrToIntOrZero(*p[1]);
}

bool TNoneEvent::Same(const TTriggerEvent *Event) const
{
    return Event && Event->Level == Level;
}

QString TNoneEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + QString::number(Level);
}

// ---- key ----

void TIntEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 2);
    ReadAutoPaste(p);
    if (p[1])
        AValue = uint32_t(StrToIntOrZero(*p[1]));
}

void TIntEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const TIntEvent *>(Event))
        AValue = e->AValue;
}

bool TIntEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TIntEvent *>(Event);
    return e && e->AValue == AValue && e->AutoPaste == AutoPaste;
}

QString TIntEvent::TriggerValueString() const
{
    return QString::number(AValue);
}

QString TIntEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + QString::number(AValue);
}

// ---- hotkey ----

THotkeyEvent::THotkeyEvent()
{
    AType = etHotkey;
}

void THotkeyEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 2);
    ReadAutoPaste(p);
    if (p[1])
        AValue = uint32_t(StrToIntOrZero(*p[1]));
}

void THotkeyEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const THotkeyEvent *>(Event))
        AValue = e->AValue;
}

bool THotkeyEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const THotkeyEvent *>(Event);
    return e && e->AValue == AValue && e->AutoPaste == AutoPaste;
}

QString THotkeyEvent::TriggerValueString() const
{
    return HotkeyCodeToText(TExShortcut(AValue & 0xFFFF));
}

QString THotkeyEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + QString::number(AValue);
}

// ---- text ----

void TStrEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 2);
    ReadAutoPaste(p);
    if (p[1])
        AValue = DecodeTriggerPipes(*p[1]);
}

void TStrEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const TStrEvent *>(Event))
        AValue = e->AValue;
}

bool TStrEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TStrEvent *>(Event);
    return e && e->AValue == AValue && e->AutoPaste == AutoPaste;
}

QString TStrEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + EncodeTriggerPipes(AValue);
}

// ---- application window ----

void TAppWndEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 3);
    ReadAutoPaste(p);
    if (p[1])
        AValue1 = DecodeTriggerPipes(*p[1]);
    if (p[2])
        AValue2 = DecodeTriggerPipes(*p[2]);
}

void TAppWndEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const TAppWndEvent *>(Event)) {
        AValue1 = e->AValue1;
        AValue2 = e->AValue2;
    }
}

bool TAppWndEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TAppWndEvent *>(Event);
    return e && e->AValue1 == AValue1 && e->AValue2 == AValue2 && e->AutoPaste == AutoPaste;
}

QString TAppWndEvent::TriggerValueString() const
{
    return AValue1 + QStringLiteral(" - ") + AValue2;
}

QString TAppWndEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + EncodeTriggerPipes(AValue1) + Sep +
           EncodeTriggerPipes(AValue2);
}

// ---- time ----

TTimeEvent::TTimeEvent()
{
    AType = etTime;
}

void TTimeEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 2);
    ReadAutoPaste(p);
    if (p[1])
        AValue = ReadHoursMinutes(*p[1]);
}

void TTimeEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const TTimeEvent *>(Event))
        AValue = e->AValue;
}

bool TTimeEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TTimeEvent *>(Event);
    return e && e->AValue == AValue && e->AutoPaste == AutoPaste;
}

QString TTimeEvent::TriggerValueString() const
{
    return TriggerTimeText(AValue);
}

QString TTimeEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + FixedHoursMinutes(AValue);
}

// ---- regular-expression autotext ----

TRegExAutotextEvent::TRegExAutotextEvent()
{
    AType = etRegExAutotext;
}

void TRegExAutotextEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 4);
    ReadAutoPaste(p);
    if (p[1])
        ReplaceAutotext = TriggerStrToBool(*p[1]);
    if (p[2])
        CaseSensitive = TriggerStrToBool(*p[2]);
    if (p[3])
        AValue = DecodeTriggerPipes(*p[3]);
}

void TRegExAutotextEvent::Assign(const TTriggerEvent *Event)
{
    TTriggerEvent::Assign(Event);
    if (auto e = dynamic_cast<const TRegExAutotextEvent *>(Event)) {
        AValue = e->AValue;
        ReplaceAutotext = e->ReplaceAutotext;
        CaseSensitive = e->CaseSensitive;
    }
}

bool TRegExAutotextEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TRegExAutotextEvent *>(Event);
    return e && e->AValue == AValue && e->AutoPaste == AutoPaste &&
           e->ReplaceAutotext == ReplaceAutotext && e->CaseSensitive == CaseSensitive;
}

QString TRegExAutotextEvent::ToString() const
{
    return TTriggerEvent::ToString() + Sep + TriggerBoolToStr(ReplaceAutotext) + Sep +
           TriggerBoolToStr(CaseSensitive) + Sep + EncodeTriggerPipes(AValue);
}

// ---- autotext ----

TAutotextEvent::TAutotextEvent()
{
    AType = etAutotext;
    AutoPaste = true;
}

const QString &TAutotextEvent::LeftChars() const
{
    static const QString none;
    return fCustomChars ? fCustomChars->Left : none;
}

const QString &TAutotextEvent::RightChars() const
{
    static const QString none;
    return fCustomChars ? fCustomChars->Right : none;
}

void TAutotextEvent::SetLeftChars(const QString &Value)
{
    SetCustomChars(&TCustomChars::Left, Value);
}

void TAutotextEvent::SetRightChars(const QString &Value)
{
    SetCustomChars(&TCustomChars::Right, Value);
}

void TAutotextEvent::SetCustomChars(QString TCustomChars::*Side, const QString &Value)
{
    if (!fCustomChars && Value.isEmpty())
        return;
    if (!fCustomChars)
        fCustomChars = std::make_unique<TCustomChars>();
    (*fCustomChars).*Side = Value;
    if (fCustomChars->Left.isEmpty() && fCustomChars->Right.isEmpty())
        fCustomChars.reset();
}

int16_t TAutotextEvent::CharsModeField(int64_t Value)
{
    return int16_t(std::clamp<int64_t>(Value, INT16_MIN, INT16_MAX));
}

void TAutotextEvent::LoadFromString(const QString &S)
{
    const TPieces p = SplitPieces(S, 11);
    ReadAutoPaste(p);
    if (p[1])
        AValue = DecodeTriggerPipes(*p[1]);
    if (p[2])
        LeftAutoCharsMode = CharsModeField(StrToIntOrZero(*p[2]));
    if (p[3])
        RightAutoCharsMode = CharsModeField(StrToIntOrZero(*p[3]));
    if (p[4])
        SetLeftChars(DecodeDelimiterChars(DecodeTriggerPipes(*p[4])));
    if (p[5])
        SetRightChars(DecodeDelimiterChars(DecodeTriggerPipes(*p[5])));
    if (p[6])
        ReplaceAutotext = TriggerStrToBool(*p[6]);
    if (p[7])
        RemoveExecChar = TriggerStrToBool(*p[7]);
    if (p[8])
        CaseSensitive = TriggerStrToBool(*p[8]);
    if (p[9])
        TimingEnabled = TriggerStrToBool(*p[9]);
    if (p[10])
        TimingType = StrToIntOrZero(*p[10]);
}

QString TAutotextEvent::ToString() const
{
    QString r = TTriggerEvent::ToString();
    r += Sep + EncodeTriggerPipes(AValue);
    r += Sep + QString::number(LeftAutoCharsMode);
    r += Sep + QString::number(RightAutoCharsMode);
    r += Sep + EncodeTriggerPipes(EncodeDelimiterChars(LeftChars()));
    r += Sep + EncodeTriggerPipes(EncodeDelimiterChars(RightChars()));
    r += Sep + TriggerBoolToStr(ReplaceAutotext);
    r += Sep + TriggerBoolToStr(RemoveExecChar);
    r += Sep + TriggerBoolToStr(CaseSensitive);
    r += Sep + TriggerBoolToStr(TimingEnabled);
    r += Sep + QString::number(TimingType);
    return r;
}

void TAutotextEvent::AssignOptions(const TAutotextEvent *E)
{
    LeftAutoCharsMode = E->LeftAutoCharsMode;
    RightAutoCharsMode = E->RightAutoCharsMode;
    if (E != this)
        fCustomChars = E->fCustomChars ? std::make_unique<TCustomChars>(*E->fCustomChars) : nullptr;
    ReplaceAutotext = E->ReplaceAutotext;
    RemoveExecChar = E->RemoveExecChar;
    CaseSensitive = E->CaseSensitive;
    TimingType = E->TimingType;
    TimingEnabled = E->TimingEnabled;
}

void TAutotextEvent::Assign(const TTriggerEvent *Event)
{
    if (!Event)
        return;
    if (AType == etAutotextDefs || Event->AType == etAutotextDefs) {
        AutoPaste = Event->AutoPaste;
    } else {
        TTriggerEvent::Assign(Event);
        if (auto e = dynamic_cast<const TAutotextEvent *>(Event)) {
            AValue = e->AValue;
            AValue2 = e->AValue2;
        }
    }
    if (auto e = dynamic_cast<const TAutotextEvent *>(Event))
        AssignOptions(e);
}

bool TAutotextEvent::Same(const TTriggerEvent *Event) const
{
    auto e = dynamic_cast<const TAutotextEvent *>(Event);
    if (!e)
        return false;
    if (AType != etAutotextDefs && e->AType != etAutotextDefs)
        return e->AValue == AValue;
    return e->LeftAutoCharsMode == LeftAutoCharsMode &&
           e->RightAutoCharsMode == RightAutoCharsMode && e->LeftChars() == LeftChars() &&
           e->RightChars() == RightChars() && e->AutoPaste == AutoPaste &&
           e->ReplaceAutotext == ReplaceAutotext && e->RemoveExecChar == RemoveExecChar &&
           e->CaseSensitive == CaseSensitive && e->TimingType == TimingType &&
           e->TimingEnabled == TimingEnabled;
}

bool TAutotextEvent::AssignDefs(const TTriggerEvent *Event)
{
    auto e = dynamic_cast<const TAutotextEvent *>(Event);
    if (!e)
        return false;
    AutoPaste = e->AutoPaste;
    bool swapped = false;
    if ((RightAutoCharsMode == 12) != (e->RightAutoCharsMode == 12)) {
        std::swap(AValue, AValue2);
        swapped = true;
    }
    AssignOptions(e);
    return swapped;
}

TUserExecMode TAutotextEvent::ExecMode() const
{
    if (!AutoPaste)
        return 1;
    if (!TimingEnabled)
        return 0;
    return TimingType == 1 ? 3 : 2;
}

void TAutotextEvent::SetExecMode(TUserExecMode Value)
{
    switch (Value) {
    case 0:
        AutoPaste = true;
        TimingEnabled = false;
        TimingType = 0;
        break;
    case 1:
        AutoPaste = false;
        TimingEnabled = false;
        TimingType = 0;
        break;
    case 2:
        AutoPaste = true;
        TimingEnabled = true;
        TimingType = 0;
        break;
    case 3:
        AutoPaste = true;
        TimingEnabled = true;
        TimingType = 1;
        break;
    default:
        break;
    }
}

TUserAutoMode TAutotextEvent::UserAutoMode() const
{
    if (RemoveExecChar)
        return 5;
    const int l = LeftAutoCharsMode, r = RightAutoCharsMode;
    if (l == 2 && r == 0)
        return 0;
    if (l == 2 && r == 2)
        return 1;
    if (l == 2 && r == 3)
        return 2;
    if (l == 3 && r == 2)
        return 3;
    if (l == 3 && r == 3)
        return 4;
    return 5;
}

void TAutotextEvent::SetUserAutoMode(TUserAutoMode Value)
{
    static const int modes[5][2] = {{2, 0}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};
    if (Value == 5)
        return;
    RemoveExecChar = false;
    if (Value >= 0 && Value <= 4) {
        LeftAutoCharsMode = modes[Value][0];
        RightAutoCharsMode = modes[Value][1];
    }
}

TSimpleMode TAutotextEvent::SimpleAutoMode() const
{
    if (RightAutoCharsMode == 12)
        return 3;
    if (RemoveExecChar)
        return 4;
    if (LeftAutoCharsMode == 2 && RightAutoCharsMode == 2)
        return 1;
    if (LeftAutoCharsMode == 2 && RightAutoCharsMode == 0)
        return 0;
    return 4;
}

void TAutotextEvent::SetSimpleAutoMode(TSimpleMode Value)
{
    switch (Value) {
    case 0:
    case 2:
        LeftAutoCharsMode = 1;
        RightAutoCharsMode = 0;
        AutoPaste = Value == 0;
        RemoveExecChar = false;
        break;
    case 1:
        LeftAutoCharsMode = 2;
        RightAutoCharsMode = 2;
        AutoPaste = true;
        RemoveExecChar = false;
        break;
    case 3:
        LeftAutoCharsMode = 2;
        RightAutoCharsMode = 12;
        AutoPaste = false;
        RemoveExecChar = false;
        CaseSensitive = true;
        break;
    default:
        break;
    }
}

} // namespace bvx
