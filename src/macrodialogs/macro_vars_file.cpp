#include "macrodialogs/macro_vars_file.h"

#include "foundation/ciphers.h"
#include "foundation/durable_save.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace bvx
{

namespace
{
constexpr qint32 kVersion = 3000017;
const QString kPassPhrase = QStringLiteral(BVX_MACRO_VARS_PASSPHRASE);

class TReader
{
public:
    explicit TReader(QByteArray Data) : fData(std::move(Data)) {}
    qsizetype Left() const { return fData.size() - fPos; }
    bool Int(qint32 &V)
    {
        if (Left() < 4)
            return false;
        V = qint32(Byte(0) | Byte(1) << 8 | Byte(2) << 16 | Byte(3) << 24);
        fPos += 4;
        return true;
    }
    // A length that is odd, negative or beyond the end gives an empty text
    // and nothing more is consumed.
    QString Text()
    {
        qint32 n = 0;
        if (!Int(n) || n <= 0 || n % 2 != 0 || n > Left())
            return QString();
        QString s(n / 2, Qt::Uninitialized);
        qFromLittleEndian<quint16>(fData.constData() + fPos, n / 2, s.data());
        fPos += n;
        return s;
    }

private:
    quint32 Byte(qsizetype I) const { return quint8(fData.at(fPos + I)); }

    QByteArray fData;
    qsizetype fPos = 0;
};

void PutInt(QByteArray &Out, qint32 V)
{
    char b[4];
    qToLittleEndian(V, b);
    Out.append(b, 4);
}

void PutText(QByteArray &Out, const TStrCipher &Cipher, const QString &Plain)
{
    const QString s = Cipher.Encrypt(Plain);
    PutInt(Out, qint32(s.size() * 2));
    // The UTF-16 units little-endian, written in one step.
    const qsizetype at = Out.size();
    Out.resize(at + s.size() * 2);
    qToLittleEndian<quint16>(s.constData(), s.size(), Out.data() + at);
}
} // namespace

void LoadMacroVarsFile(const QString &FileName, const TMacroVarsCallback &Callback)
{
    if (!Callback)
        return;
    // Temporary files of a save the last run did not finish go.
    RemoveSaveLeftovers(FileName);
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    TReader r(f.readAll());
    // One cipher for the whole file: the key is scheduled once, not per text.
    const TStrCipher cipher(kPassPhrase, QString());
    qint32 format = 0, compatible = 0, count = 0;
    if (!r.Int(format) || !r.Int(compatible) || compatible > kVersion || !r.Int(count))
        return;
    // Every text starts with its four-byte length: with fewer bytes left no
    // pair can follow (and a count larger than the file holds ends here).
    for (qint32 i = 0; i < count && r.Left() >= 4; ++i) {
        const QString name = r.Text();
        const QString value = r.Text();
        Callback(cipher.Decrypt(name), cipher.Decrypt(value));
    }
}

bool SaveMacroVarsFile(const QString &FileName, const QList<std::pair<QString, QString>> &Values)
{
    if (Values.isEmpty())
        return true;
    QByteArray out;
    PutInt(out, kVersion);
    PutInt(out, kVersion);
    PutInt(out, qint32(Values.size()));
    const TStrCipher cipher(kPassPhrase, QString());
    for (const auto &[name, value] : Values) {
        PutText(out, cipher, name);
        PutText(out, cipher, value);
    }
    // Written whole or not at all; the values may be private, so a new file
    // is the user's alone and an existing one keeps its permissions.
    const bool existed = QFileInfo::exists(FileName);
    const QFileDevice::Permissions oldPermissions = QFile::permissions(FileName);
    TDurableSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(existed ? oldPermissions : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(out) == out.size() && f.Commit();
}

} // namespace bvx
