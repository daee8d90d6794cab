#pragma once
// The binary trigger stream: a version byte (4 when written), then records
// back to back. Integers are little-endian; a string is an int32 byte count
// and that many bytes of UTF-16LE text. Reads past the end leave the value
// untouched and report false.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bvx
{

constexpr uint8_t TriggerStreamVersion = 4;

class TTriggerStream
{
public:
    TTriggerStream() = default;
    explicit TTriggerStream(QByteArray Bytes) : fBytes(std::move(Bytes)) {}

    const QByteArray &Bytes() const { return fBytes; }
    qsizetype Position() const { return fPos; }
    void Seek(qsizetype Pos) { fPos = Pos; }
    qsizetype Size() const { return fBytes.size(); }
    bool AtEnd() const { return fPos >= fBytes.size(); }

    void WriteByte(uint8_t V);
    void WriteBool(bool V) { WriteByte(V ? 1 : 0); }
    void WriteInt32(int32_t V);
    void WriteDouble(double V);
    void WriteString(const QString &S);

    bool ReadByte(uint8_t &V);
    bool ReadBool(bool &V);
    bool ReadInt32(int32_t &V);
    bool ReadUInt32(uint32_t &V);
    bool ReadDouble(double &V);
    bool ReadString(QString &S);

private:
    bool Take(void *Dest, qsizetype Count);
    QByteArray fBytes;
    qsizetype fPos = 0;
};

} // namespace bvx
