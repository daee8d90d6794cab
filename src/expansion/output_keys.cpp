#include "expansion/output_keys.h"

#include "expansion/keybd.h"
#include "keyhook/own_input_tag.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace bvx {

void SendCtrlScanKey(uint16_t ScanCode)
{
    TKeyInjection &in = KeyInjection();
    const uint16_t ctrl = VK_CONTROL;
    in.KeyList(&ctrl, 1, true, OwnInputTag);
    in.ScanKey(0, ScanCode, true, OwnInputTag);
    in.ScanKey(0, ScanCode, false, OwnInputTag);
    in.KeyList(&ctrl, 1, false, OwnInputTag);
}

namespace {

// The key that gives the letter in the current layout, else the usual scan code.
uint16_t LetterScan(char32_t letter, uint16_t fallback)
{
    const uint16_t scan = KeyInjection().PlainScanOf(letter);
    return scan ? scan : fallback;
}

} // namespace

void SendCopyKeys(int DelayMs)
{
    SendCtrlScanKey(LetterScan(U'c', kScanC));
    if (DelayMs > 0)
        KeyInjection().Sleep(DelayMs);
}

void SendCutKeys(int DelayMs)
{
    SendCtrlScanKey(LetterScan(U'x', kScanX));
    if (DelayMs > 0)
        KeyInjection().Sleep(DelayMs);
}

void SendPasteKeys(int DelayMs)
{
    SendCtrlScanKey(LetterScan(U'v', kScanV));
    DelayWithMessages(DelayMs);
}

void DelayWithMessages(int Ms)
{
    if (Ms <= 0)
        return;
    QDeadlineTimer deadline(Ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}

} // namespace bvx
