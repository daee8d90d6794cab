#pragma once
// Recording stand-ins for the output's ports: the window system, the
// clipboard and the hook library.

#include "expansion/output_ports.h"

#include <string>
#include <vector>

namespace bvx::test {

struct TFakeWindows : TOutputWindows {
    QString Exe = QStringLiteral("editor"), Class = QStringLiteral("Editor");
    std::vector<std::string> Calls;
    QString WindowTitle(TWnd) override { return QStringLiteral("Notes"); }
    QString WindowExe(TWnd) override { return Exe; }
    QString WindowClass(TWnd) override { return Class; }
    bool ForceForeground(TWnd w) override
    {
        Calls.push_back("foreground:" + std::to_string(w));
        return true;
    }
    TWnd ActivateForInput(TWnd w, int delay, bool release, bool alt, bool fg) override
    {
        Calls.push_back("activate:" + std::to_string(w) + "," + std::to_string(delay) + "," +
                        std::to_string(release) + std::to_string(alt) + std::to_string(fg));
        return w;
    }
    uint32_t KeyboardLayout(TWnd) override { return 0x0409; }
    void Delay(int ms) override { Calls.push_back("delay:" + std::to_string(ms)); }
};

struct TFakeClipboard : TOutputClipboard {
    bool Fillable = true, Fetched = true;
    int Saves = 0, Restores = 0, OwnMarks = 0, Fills = 0;
    QString Text, Rich, HTML;
    void Save() override { ++Saves; }
    void Restore() override { ++Restores; }
    void MarkOwnChange() override { ++OwnMarks; }
    bool SetData(const QString &t, const QString &r, const QString &h, const QByteArray *) override
    {
        ++Fills;
        Text = t;
        Rich = r;
        HTML = h;
        return Fillable;
    }
    uint64_t FetchCount() override { return 7; }
    bool WaitFetched(uint64_t since, int) override { return since == 7 && Fetched; }
    std::vector<int> OwnWaits; // the limit of each wait for the clipboard's ownership
    bool WaitOwned(int ms) override
    {
        OwnWaits.push_back(ms);
        return true;
    }
};

struct TFakeHook : TOutputHook {
    std::vector<std::string> Calls;
    int AutoState = -1;
    void BlockKeyboard(int on) override { Calls.push_back("block:" + std::to_string(on)); }
    void SetAutoState(int s) override { AutoState = s; }
    void PostBlockEnter(int v) override { Calls.push_back("blockenter:" + std::to_string(v)); }
    void ResetKeyBuffer() override { Calls.push_back("resetbuffer"); }
};

} // namespace bvx::test
