#include "ui/hotkey_names.h"

namespace bvx::ui_private
{

QStringList &KeyNameTable()
{
    static QStringList table = {QStringLiteral("BkSp"),
                                QStringLiteral("Tab"),
                                QStringLiteral("Esc"),
                                QStringLiteral("Enter"),
                                QStringLiteral("Space"),
                                QStringLiteral("PgUp"),
                                QStringLiteral("PgDn"),
                                QStringLiteral("End"),
                                QStringLiteral("Home"),
                                QStringLiteral("Left"),
                                QStringLiteral("Up"),
                                QStringLiteral("Right"),
                                QStringLiteral("Down"),
                                QStringLiteral("Ins"),
                                QStringLiteral("Del"),
                                QStringLiteral("Shift"),
                                QStringLiteral("Ctrl"),
                                QStringLiteral("Alt"),
                                QStringLiteral("Win"),
                                QStringLiteral("Apps"),
                                QStringLiteral("None"),
                                QStringLiteral("Left Mouse Button"),
                                QStringLiteral("Middle Mouse Button"),
                                QStringLiteral("Right Mouse Button")};
    return table;
}

quint16 ShortCutToHotkeyCode(quint16 ShortCut)
{
    quint16 code = ShortCut & 0xFF;
    if (ShortCut & 0x2000)
        code |= 0x200;
    if (ShortCut & 0x4000)
        code |= 0x400;
    if (ShortCut & 0x8000)
        code |= 0x800;
    return code;
}

namespace
{

QString KeyName(int Key)
{
    const QStringList &t = KeyNameTable();
    switch (Key) {
    case 0x08:
        return t[0];
    case 0x09:
        return t[1];
    case 0x0D:
        return t[3];
    case 0x1B:
        return t[2];
    case 0x20:
        return t[4];
    case 0x21:
        return t[5];
    case 0x22:
        return t[6];
    case 0x23:
        return t[7];
    case 0x24:
        return t[8];
    case 0x25:
        return t[9];
    case 0x26:
        return t[10];
    case 0x27:
        return t[11];
    case 0x28:
        return t[12];
    case 0x2D:
        return t[13];
    case 0x2E:
        return t[14];
    case 0x5D:
        return t[19];
    case 0x5B:
        return QStringLiteral("L") + t[18];
    case 0x5C:
        return QStringLiteral("R") + t[18];
    case 0xA0:
        return QStringLiteral("L") + t[15];
    case 0xA1:
        return QStringLiteral("R") + t[15];
    case 0xA2:
        return QStringLiteral("L") + t[16];
    case 0xA3:
        return QStringLiteral("R") + t[16];
    case 0xA4:
        return QStringLiteral("L") + t[17];
    case 0xA5:
        return QStringLiteral("R") + t[17];
    case 0xAC:
        return QStringLiteral("Browser Home");
    case 1:
        return t[21];
    case 4:
        return t[22];
    case 2:
        return t[23];
    default:
        break;
    }
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return QString(QChar(Key));
    if (Key >= 0x60 && Key <= 0x69)
        return QStringLiteral("Num") + QString::number(Key - 0x60);
    if (Key >= 0x70 && Key <= 0x87)
        return QStringLiteral("F") + QString::number(Key - 0x6F);
    return {};
}

} // namespace

QString HotkeyCodeToText(quint16 Code)
{
    const QStringList &t = KeyNameTable();
    if (Code == 0)
        return t[20];
    QString s;
    if (Code & 0x200)
        s += t[15] + QLatin1Char('-');
    if (Code & 0x400)
        s += t[16] + QLatin1Char('-');
    if (Code & 0x800)
        s += t[17] + QLatin1Char('-');
    if (Code & 0x1000)
        s += t[18] + QLatin1Char('-');
    return s + KeyName(Code & 0xFF);
}

} // namespace bvx::ui_private
