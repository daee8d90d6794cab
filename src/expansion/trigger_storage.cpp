#include "expansion/trigger_storage.h"

#include "expansion/trigger_events.h"
#include "foundation/text_delimiters.h"

#include <QtEndian>

#include <cstring>

namespace bvx
{

void TTriggerStream::WriteByte(uint8_t V)
{
    fBytes.append(char(V));
    fPos = fBytes.size();
}

void TTriggerStream::WriteInt32(int32_t V)
{
    char b[4];
    qToLittleEndian<int32_t>(V, b);
    fBytes.append(b, 4);
    fPos = fBytes.size();
}

void TTriggerStream::WriteDouble(double V)
{
    uint64_t u;
    std::memcpy(&u, &V, 8);
    char b[8];
    qToLittleEndian<uint64_t>(u, b);
    fBytes.append(b, 8);
    fPos = fBytes.size();
}

void TTriggerStream::WriteString(const QString &S)
{
    WriteInt32(int32_t(S.size() * 2));
    for (QChar c : S) {
        char b[2];
        qToLittleEndian<uint16_t>(c.unicode(), b);
        fBytes.append(b, 2);
    }
    fPos = fBytes.size();
}

bool TTriggerStream::Take(void *Dest, qsizetype Count)
{
    if (fPos < 0 || fBytes.size() - fPos < Count) {
        fPos = fBytes.size();
        return false;
    }
    std::memcpy(Dest, fBytes.constData() + fPos, size_t(Count));
    fPos += Count;
    return true;
}

bool TTriggerStream::ReadByte(uint8_t &V)
{
    return Take(&V, 1);
}

bool TTriggerStream::ReadBool(bool &V)
{
    uint8_t b;
    if (!Take(&b, 1))
        return false;
    V = b != 0;
    return true;
}

bool TTriggerStream::ReadInt32(int32_t &V)
{
    char b[4];
    if (!Take(b, 4))
        return false;
    V = qFromLittleEndian<int32_t>(b);
    return true;
}

bool TTriggerStream::ReadUInt32(uint32_t &V)
{
    int32_t v;
    if (!ReadInt32(v))
        return false;
    V = uint32_t(v);
    return true;
}

bool TTriggerStream::ReadDouble(double &V)
{
    char b[8];
    if (!Take(b, 8))
        return false;
    const uint64_t u = qFromLittleEndian<uint64_t>(b);
    std::memcpy(&V, &u, 8);
    return true;
}

bool TTriggerStream::ReadString(QString &S)
{
    int32_t count;
    if (!ReadInt32(count))
        return false;
    if (count <= 0) {
        S.clear();
        return true;
    }
    const qsizetype chars = count / 2;
    if (fBytes.size() - fPos < qsizetype(count)) {
        fPos = fBytes.size();
        return false;
    }
    QString r(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i)
        r[i] = QChar(qFromLittleEndian<uint16_t>(fBytes.constData() + fPos + 2 * i));
    fPos += count;
    S = r;
    return true;
}

// ---- records ----

void TTriggerEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    if (!Stream.ReadBool(AutoPaste))
        return;
    if (AVer >= 4)
        Stream.ReadInt32(Level);
}

void TTriggerEvent::SaveToStream(TTriggerStream &Stream) const
{
    Stream.WriteInt32(AType);
    Stream.WriteBool(AutoPaste);
    Stream.WriteInt32(Level);
}

void TIntEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    Stream.ReadUInt32(AValue);
}

void TIntEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteInt32(int32_t(AValue));
}

void THotkeyEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    Stream.ReadUInt32(AValue);
}

void THotkeyEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteInt32(int32_t(AValue));
}

void TStrEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    Stream.ReadString(AValue);
}

void TStrEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteString(AValue);
}

void TAppWndEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    if (Stream.ReadString(AValue1))
        Stream.ReadString(AValue2);
}

void TAppWndEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteString(AValue1);
    Stream.WriteString(AValue2);
}

void TTimeEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    Stream.ReadDouble(AValue);
}

void TTimeEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteDouble(AValue);
}

void TRegExAutotextEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    Stream.ReadBool(ReplaceAutotext) && Stream.ReadBool(CaseSensitive) && Stream.ReadString(AValue);
}

void TRegExAutotextEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteBool(ReplaceAutotext);
    Stream.WriteBool(CaseSensitive);
    Stream.WriteString(AValue);
}

void TAutotextEvent::LoadFromStream(TTriggerStream &Stream, uint8_t AVer)
{
    TTriggerEvent::LoadFromStream(Stream, AVer);
    int32_t mode = 0;
    if (!(Stream.ReadBool(ReplaceAutotext) && Stream.ReadBool(RemoveExecChar) &&
          Stream.ReadBool(CaseSensitive) && Stream.ReadInt32(mode)))
        return;
    LeftAutoCharsMode = CharsModeField(mode);
    if (!Stream.ReadInt32(mode))
        return;
    RightAutoCharsMode = CharsModeField(mode);
    if (AVer >= 2 && !(Stream.ReadBool(TimingEnabled) && Stream.ReadInt32(TimingType)))
        return;
    if (!Stream.ReadString(AValue))
        return;
    if (AVer >= 3 && !Stream.ReadString(AValue2))
        return;
    QString left, right;
    if (!Stream.ReadString(left))
        return;
    if (!left.isEmpty())
        SetLeftChars(DecodeDelimiterChars(left));
    if (!Stream.ReadString(right))
        return;
    if (!right.isEmpty())
        SetRightChars(DecodeDelimiterChars(right));
}

void TAutotextEvent::SaveToStream(TTriggerStream &Stream) const
{
    TTriggerEvent::SaveToStream(Stream);
    Stream.WriteBool(ReplaceAutotext);
    Stream.WriteBool(RemoveExecChar);
    Stream.WriteBool(CaseSensitive);
    Stream.WriteInt32(LeftAutoCharsMode);
    Stream.WriteInt32(RightAutoCharsMode);
    Stream.WriteBool(TimingEnabled);
    Stream.WriteInt32(TimingType);
    Stream.WriteString(AValue);
    Stream.WriteString(AValue2);
    Stream.WriteString(LeftAutoCharsMode == 10 ? EncodeDelimiterChars(LeftChars()) : QString());
    Stream.WriteString(RightAutoCharsMode == 10 ? EncodeDelimiterChars(RightChars()) : QString());
}

} // namespace bvx
