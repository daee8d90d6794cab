#pragma once
// The program window's place, size and panel widths kept in the settings:
// stored as the user leaves them, and written to the settings file after a
// short pause, so that they come back at the next start however the program
// ends.

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace bvx
{

class TSettings;

// Stores the window's normal place and size and whether it is maximised
// into the Main Window keys (nothing while it was never shown).
void StoreWindowGeometry(TSettings &S, const QWidget &Window);

class TWindowPlaceKeeper : public QObject
{
public:
    // Save writes the settings file; it is called a pause after the window
    // was moved or resized, or a panel's splitter was dragged.
    TWindowPlaceKeeper(QWidget *Window, std::function<void()> Save, int PauseMs = 1000);
    // A splitter or panel changed: the settings are written after the pause.
    void Changed();
    void Stop()
    {
        fPause.stop();
        fStopped = true;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    QWidget *fWindow;
    std::function<void()> fSave;
    QTimer fPause;
    bool fStopped = false;
};

} // namespace bvx
