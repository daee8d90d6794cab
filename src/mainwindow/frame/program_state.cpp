/*
 * Keeps the count of open disable requests and plays event sounds through libcanberra. The two
 * classes share no state, and callbacks that aren't set are skipped.
 */
#include "mainwindow/frame/program_state.h"

#include <QApplication>
#include <QFileInfo>

#include <canberra.h>

namespace bvx
{

void TProgramState::EnableProgram(bool Enable, bool Notice, const QString &NoticeText)
{
    const int before = fDisabledCount;
    // Two disables give 2, and two enables lead through 1 back to 0. A surplus enable stays at 0
    // and doesn't resume the hook again, since before is 0.
    fDisabledCount = Enable ? std::max(0, fDisabledCount - 1) : fDisabledCount + 1;
    if (PauseHook) {
        if (!Enable && before == 0)
            PauseHook(true);
        else if (Enable && before > 0 && fDisabledCount == 0)
            PauseHook(false);
    }
    if (Log)
        Log(QStringLiteral("Brevantix %1 [%2]")
                .arg(Enable ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                .arg(fDisabledCount));
    if (SetWindowEnabled)
        SetWindowEnabled(fDisabledCount == 0);
    if (Notice && ShowNotice && !NoticeText.isEmpty())
        ShowNotice(NoticeText);
}

// Defined here so that the header needs no canberra.h.
struct TEventSounds::TContext {
    ca_context *Context = nullptr;
};

TEventSounds::TEventSounds() : Beep([] { QApplication::beep(); }), fContext(new TContext)
{
    // Without a context the object stays usable: Play then beeps for each file.
    if (ca_context_create(&fContext->Context) != CA_SUCCESS)
        fContext->Context = nullptr;
}

TEventSounds::~TEventSounds()
{
    if (fContext->Context)
        ca_context_destroy(fContext->Context);
    delete fContext;
}

bool TEventSounds::Play(const QString &File)
{
    const QFileInfo info(File);
    bool played = false;
    if (!File.isEmpty() && info.isFile() && fContext->Context) {
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        // The sound plays on its own; the call returns at once.
        played = ca_context_play(fContext->Context, 0, CA_PROP_MEDIA_FILENAME, path.constData(),
                                 CA_PROP_EVENT_DESCRIPTION, "Brevantix event", nullptr) == CA_SUCCESS;
    }
    // The beep also answers an empty file name; the result stays false even though something was
    // heard.
    if (!played && Beep)
        Beep();
    return played;
}

} // namespace bvx
