#pragma once
// Keeps the user's edit in the phrase editor stored: a field that loses the
// keys stores what was typed in it at once (so a new autotext, hotkey or
// target acts without a click on another item), and a pause of about a
// second in typing stores the pending edit, as editors with autosave do, so
// that a sudden end of the program loses at most that second.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace bvx
{

class TqozMWnd4;

class TEditStore : public QObject
{
public:
    // Fields: the widgets whose children are the editor's fields. Store
    // stores the edit and writes the changed phrase files; it returns what
    // it stored for the log (empty: nothing was to be stored).
    TEditStore(QObject *Parent, QList<QWidget *> Fields, std::function<QString()> Store,
               int PauseMs = 1000);
    ~TEditStore() override;

    // Stores now what waits (the window closes, the program ends).
    void StoreNow();
    // No more stores (the window is being taken down).
    void Stop();
    bool Pending() const { return fPause.isActive(); }

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    bool InFields(const QObject *O) const;
    void FocusChanged(QWidget *Old, QWidget *Now);

    QList<QPointer<QWidget>> fFields;
    std::function<QString()> fStore;
    QTimer fPause;
    bool fStopped = false, fStoring = false;
};

// The window's store over its editor frames, owned by the window.
TEditStore *InstallEditStore(TqozMWnd4 *W);
// Stops the window's store before the window goes.
void StopEditStore(TqozMWnd4 *W);

// The screen points of the editor's fields for the debug log ("Editor
// fields: DescEdit x,y RichMemo x,y Autotext x,y"), once the frame is laid out.
QString EditorFieldPoints(const QList<QPair<QString, QWidget *>> &Fields);

} // namespace bvx
