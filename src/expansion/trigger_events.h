#pragma once
// Triggers: what makes a phrase or folder run without a menu (autotext,
// regular expression over typed text, hotkey, window, time, clipboard) and
// the waits of running macros. Each trigger has a "|"-separated text form
// (phrase files) and a record in the binary trigger stream (database rows).

#include "platform/ipc/wait_event.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace bvx
{

class TTriggerStream;

// Trigger type numbers 1..11.
using TEventType = int32_t;
// Set of trigger types, bit n for type n.
using TEventTypes = uint16_t;
constexpr TEventTypes EventTypeBit(TEventType T)
{
    return TEventTypes(1u << T);
}
constexpr bool InEventTypes(TEventType T, TEventTypes S)
{
    return T >= 0 && T < 16 && (S & EventTypeBit(T)) != 0;
}

constexpr TEventType etNone = 1;
constexpr TEventType etKey = 2;
constexpr TEventType etChars = 3;
constexpr TEventType etAppWnd = 4;
constexpr TEventType etClbRegEx = 5;
constexpr TEventType etTime = 6;
constexpr TEventType etAutotext = 7;
constexpr TEventType etAutotextDefs = 8;
constexpr TEventType etRegExAutotext = 9;
constexpr TEventType etHotkey = 10;
constexpr TEventType etClbWildcard = 11;

// 0..13; what must stand before and after an autotext.
using TAutotextCharsMode = int32_t;
using TUserExecMode = int32_t;     // 0..3
using TUserAutoMode = int32_t;     // 0..6
using TSimpleMode = int32_t;       // 0..4
using TEnumModAtextMode = int32_t; // 0..14, meanings belong to the callback's owner

// Delimiter lists of the program, decoded; read by the position test.
extern QString CharsBefore;
extern QString CharsAfter;

// Booleans of the text form: -1 true, 0 false; reading accepts any non-zero
// number and the words True/False in any case. Throws EConvertError.
QString TriggerBoolToStr(bool B);
bool TriggerStrToBool(const QString &S);
// "|" inside a value of the text form.
QString EncodeTriggerPipes(const QString &S);
QString DecodeTriggerPipes(const QString &S);

class TTriggerEvent
{
public:
    TTriggerEvent();
    virtual ~TTriggerEvent();
    TTriggerEvent(const TTriggerEvent &) = delete;
    TTriggerEvent &operator=(const TTriggerEvent &) = delete;

    // Reads the text form after the type number.
    virtual void LoadFromString(const QString &S) = 0;
    // Reads a record whose type the caller has already read.
    virtual void LoadFromStream(TTriggerStream &Stream, uint8_t AVer);
    virtual void SaveToStream(TTriggerStream &Stream) const;
    virtual void Assign(const TTriggerEvent *Event);
    virtual bool Same(const TTriggerEvent *Event) const = 0;
    virtual QString TriggerValueString() const = 0;
    // The text form, type number first.
    virtual QString ToString() const;

    // Set when the trigger fires; only macro waits have one. Shared with the
    // waiting code, so it stays valid while someone waits on it.
    std::shared_ptr<TWaitEvent> hEvent;
    void *Data = nullptr;
    QString ExecValue;
    TEventType AType = 0;
    int32_t Level = 1;
    // Small fields together, so the autotext, the most numerous trigger,
    // takes as little room as its fields allow.
    bool AutoDelete = false;
    bool Active = false;
    bool AutoPaste = false;
    bool Modified = false;

protected:
    // The pieces of the text form: AutoPaste first, then FieldCount - 1 class
    // fields. A piece that is missing keeps its field's default (nullptr).
    struct TPieces {
        QString Values[12];
        bool Present[12] = {};
        const QString *operator[](int I) const { return Present[I] ? &Values[I] : nullptr; }
    };
    static TPieces SplitPieces(const QString &S, int FieldCount);
    void ReadAutoPaste(const TPieces &P);
};

class TNoneEvent : public TTriggerEvent
{
public:
    void LoadFromString(const QString &S) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override { return QString(); }
    QString ToString() const override;
};

class TIntEvent : public TTriggerEvent
{
public:
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override;
    QString ToString() const override;

    uint32_t AValue = 0;
};

class TStrEvent : public TTriggerEvent
{
public:
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override { return AValue; }
    QString ToString() const override;

    QString AValue;
};

class TAppWndEvent : public TTriggerEvent
{
public:
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override;
    QString ToString() const override;

    QString AValue1; // wildcard pattern of the program file name
    QString AValue2; // wildcard pattern of the window title
};

class TTimeEvent : public TTriggerEvent
{
public:
    TTimeEvent();
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override;
    QString ToString() const override;

    // Day count since 30 Dec 1899; only the time of day is used.
    double AValue = 0;
    double LastFired = 0;
};

class TRegExAutotextEvent : public TTriggerEvent
{
public:
    TRegExAutotextEvent();
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override { return AValue; }
    QString ToString() const override;

    QString AValue;
    bool ReplaceAutotext = true;
    bool CaseSensitive = false;
};

class THotkeyEvent : public TTriggerEvent
{
public:
    THotkeyEvent();
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override;
    QString ToString() const override;

    uint32_t AValue = 0; // hotkey code in the low 16 bits
};

class TAutotextEvent : public TTriggerEvent
{
public:
    TAutotextEvent();
    void LoadFromString(const QString &S) override;
    void LoadFromStream(TTriggerStream &Stream, uint8_t AVer) override;
    void SaveToStream(TTriggerStream &Stream) const override;
    void Assign(const TTriggerEvent *Event) override;
    bool Same(const TTriggerEvent *Event) const override;
    QString TriggerValueString() const override { return AValue; }
    QString ToString() const override;

    // Takes the options of folder defaults (a type-8 trigger); true when the
    // two values were exchanged.
    bool AssignDefs(const TTriggerEvent *Event);
    bool CheckAutotextPosition(const QString &PrevChar, const QString &NextChar,
                               bool &BadPostfix) const;

    TUserExecMode ExecMode() const;
    void SetExecMode(TUserExecMode Value);
    TUserAutoMode UserAutoMode() const;
    void SetUserAutoMode(TUserAutoMode Value);
    TSimpleMode SimpleAutoMode() const;
    void SetSimpleAutoMode(TSimpleMode Value);
    bool IsPartialAutotextMode() const
    {
        return RightAutoCharsMode == 11 || RightAutoCharsMode == 12;
    }

    // The custom character sets (modes 10 and the smart autotext's own
    // sets), decoded. Most autotexts have none, so they are held out of line.
    const QString &LeftChars() const;
    const QString &RightChars() const;
    void SetLeftChars(const QString &Value);
    void SetRightChars(const QString &Value);

    // Fields in this order so the object fills the base's tail and stays
    // within 136 bytes. The modes are 0..13 (stored narrow; a number out of
    // the range of int16_t from a stream or text is kept as the nearest end).
    int32_t TimingType = 0;
    QString AValue;
    QString AValue2;

private:
    struct TCustomChars {
        QString Left;
        QString Right;
    };
    std::unique_ptr<TCustomChars> fCustomChars;

public:
    int16_t LeftAutoCharsMode = 2;
    int16_t RightAutoCharsMode = 0;
    bool ReplaceAutotext = true;
    bool RemoveExecChar = false;
    bool CaseSensitive = false;
    bool TimingEnabled = false;

    // A mode number as the mode fields hold it.
    static int16_t CharsModeField(int64_t Value);

private:
    void AssignOptions(const TAutotextEvent *E);
    void SetCustomChars(QString TCustomChars::*Side, const QString &Value);
};

using TTriggerDataCompareProc = std::function<bool(void *Data1, void *Data2, bool Recurse)>;
using TTriggerEnumProc = std::function<void(TTriggerEvent *ATrigger)>;
using TDelTriggerEnumProc = std::function<bool(TTriggerEvent *ATrigger)>;
using TTriggerEnumModifyProc =
    std::function<bool(TAutotextEvent *ATrigger, TEnumModAtextMode Mode, const QString &ADataStr,
                       int ADataInt, bool Recurse, bool &StopEnum)>;

// "hh:mm" of a day count, with the time separator of the user's locale.
QString TriggerTimeText(double Value);
// A day count as the user's long time format.
QString TriggerLongTimeText(double Value);

} // namespace bvx
