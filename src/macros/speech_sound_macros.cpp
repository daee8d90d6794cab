#include "macros/speech_sound_macros.h"

#include "foundation/logger.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/wait_macros.h"
#include "platform/desktop/speech.h"

#include <QFileInfo>

#include <cmath>
#include <future>

namespace bvx
{

int SpeechRateWpm(int Rate)
{
    // Each step of ten is a factor of three around the normal 175 words a minute.
    const int wpm = int(std::lround(175.0 * std::pow(3.0, Rate / 10.0)));
    return qBound(80, wpm, 450);
}

bool HandleSayMacro(const QString &P)
{
    const QString p = P + u' ';
    const QStringList names = {u"-text "_qs, u"-voice "_qs, u"-rate "_qs, u"-volume "_qs};
    const TMacroOptions o = ScanMacroOptions(p, names);
    // Values run to the end less the blank added above.
    auto value = [&](const QString &Name) {
        QString v = o.Value(Name);
        if (v.endsWith(u' '))
            v.chop(1);
        return v.trimmed();
    };
    const QString text = (o.Values.isEmpty() ? P : value(u"-text "_qs)).trimmed();
    if (text.isEmpty())
        return false;
    TSpeechRequest r;
    r.Text = text;
    bool ok = false;
    const int voice = value(u"-voice "_qs).toInt(&ok);
    if (ok && voice >= 0)
        r.Voice = voice;
    const int rate = value(u"-rate "_qs).toInt(&ok);
    if (ok && rate >= -10 && rate <= 10)
        r.Rate = SpeechRateWpm(rate);
    const int volume = value(u"-volume "_qs).toInt(&ok);
    if (ok && volume >= 1 && volume <= 100)
        r.Volume = volume;
    // Spoken on a worker while the program stays responsive; winding the
    // tasks down stops the voice.
    auto failures = std::make_shared<QStringList>();
    std::shared_future<void> task =
        std::async(std::launch::async, [r, failures] { Speak(r, *failures); }).share();
    MacroState().MacroTasks.push_back(task);
    while (task.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (MacroState().MacroTasksClosing)
            StopSpeaking();
        MacroClock().Pause(20);
    }
    for (const QString &f : *failures)
        Log.Add(f);
    return true;
}

bool HandleSoundMacro(const QString &P)
{
    const QString file = P.trimmed();
    if (!file.isEmpty() && QFileInfo(file).isFile())
        PlaySoundFile(file);
    else
        PlayEventSoundId(QStringLiteral("dialog-warning"));
    return true;
}

} // namespace bvx
