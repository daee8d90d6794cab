/*
 * Connects the program's shared windows and the macro engine to the X11 desktop and the settings.
 * RegisterDialogWindows first fills the placement providers and the two rectangle hooks, then
 * gives the window factory a maker for each window type; UnregisterDialogWindows undoes both. The
 * state lives in shared objects reached through accessor functions and in the Form globals, so the
 * functions here hold nothing themselves. ApplyPlacementSettings copies settings into that state,
 * and StoreFormSettings writes back the part that belongs to the form.
 */
#include "mainwindow/dialog_registry.h"

#include "macroforms/form_window.h"
#include "macros/macro_dispatch.h"
#include "macros/text_macros.h"
#include "platform/x11/window_info.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/window_placement.h"

namespace bvx
{

namespace
{
// The maker passes no arguments, so T needs a default constructor. A type added through here also
// needs its own Unregister line in UnregisterDialogWindows.
template <class T> void Add()
{
    WindowFactory().Register<T>([] { return std::make_unique<T>(); });
}

bool X11WindowRect(quintptr Wnd, TScreenRect &R)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!x11::WindowScreenRect(x11::TWindowId(Wnd), x, y, w, h))
        return false;
    // Turns position and size into edges: a window at 10, 20 of 300 by 200 gives {10, 20, 310,
    // 220}. On failure R is left untouched.
    R = {x, y, x + w, y + h};
    return true;
}

void InstallPlacement(std::function<QRect()> CaretThreadRect)
{
    TPlacementProviders &p = PlacementProviders();
    p.WindowRect = X11WindowRect;
    // The caret the caret thread found last for the focused application.
    p.ApplicationCaret = [CaretThreadRect](quintptr, TScreenRect &R) {
        const QRect c = CaretThreadRect ? CaretThreadRect() : QRect();
        if (!c.isValid())
            return false;
        R = TScreenRect::FromQRect(c);
        return true;
    };
    p.RootOwnerRect = [](quintptr Wnd, TScreenRect &R) {
        const x11::TWindowId top = x11::WindowTopLevel(x11::TWindowId(Wnd));
        return top != 0 && X11WindowRect(top, R);
    };
    p.TrayWindow = [] { return quintptr(x11::SystemTrayOwner()); };
    p.TrayWindowRect = X11WindowRect;
    MacroDispatchHooks().CaretRect = [](quintptr Window) {
        TScreenRect r;
        // The mode is read at each call, so a later ApplyPlacementSettings takes effect without
        // installing the hook again.
        GetWindowCaretRect(Window, CaretPlacement().CaretPositionMode, r);
        return r.ToQRect();
    };
    MacroDispatchHooks().TrayRect = [] {
        TScreenRect r;
        GetTrayRect(true, r);
        return r.ToQRect();
    };
}

} // namespace

void RegisterDialogWindows(std::function<QRect()> CaretThreadRect)
{
    InstallPlacement(std::move(CaretThreadRect));
    Add<TInputExDlg>();
    Add<TServerSelectDlg>();
    Add<TDDActDlg>();
    Add<TOpenDialogEx>();
    Add<TFailedSaveDlg>();
    Add<TCharsSelectDlg>();
    Add<TMultAppsEditDlg>();
    Add<TInputForm>();
    Add<TCalendarDialog>();
    Add<TWaitForm>();
    TInputFormHooks &input = InputFormHooks();
    input.TestInput = [](const QString &Text, const QString &Kind, bool SingleLine) {
        return RegexMatchText(Text, Kind, SingleLine);
    };
    input.KindIndex = [](const QString &Kind) { return FormFieldTypeOf(Kind, 7); };
}

void ApplyPlacementSettings(const TSettings &Settings)
{
    const QString dialogs = QStringLiteral("Dialogs");
    // A reference to the shared state, so these assignments are seen at once by the hooks
    // installed above.
    TCaretPlacementState &st = CaretPlacement();
    st.CaretPositionMode = Settings.Int(dialogs, QStringLiteral("CaretPositionMode"));
    st.FixedCaretPos = QPoint(Settings.Int(dialogs, QStringLiteral("CaretPositionX")),
                              Settings.Int(dialogs, QStringLiteral("CaretPositionY")));
    st.DoACC = Settings.Bool(QStringLiteral("Expert"), QStringLiteral("DoACC"));
    TInputForm::LastOnTop() = Settings.Bool(dialogs, QStringLiteral("InputOnTop"));
    FormOnTop = Settings.Bool(dialogs, QStringLiteral("FormOnTop"));
    FormShowPreview = Settings.Bool(dialogs, QStringLiteral("FormShowPreview"));
    FormPreviewWidth = Settings.Int(dialogs, QStringLiteral("FormPreviewWidth"));
    FormWidth = Settings.Int(dialogs, QStringLiteral("FormWidth"));
    FormWordWrap = Settings.Bool(dialogs, QStringLiteral("FormWordWrap"));
}

void StoreFormSettings(TSettings &Settings)
{
    const QString dialogs = QStringLiteral("Dialogs");
    // Just the five form values go back; the caret, DoACC and InputOnTop settings are read by
    // ApplyPlacementSettings but not written here.
    Settings.SetValue(dialogs, QStringLiteral("FormOnTop"), FormOnTop);
    Settings.SetValue(dialogs, QStringLiteral("FormShowPreview"), FormShowPreview);
    Settings.SetValue(dialogs, QStringLiteral("FormPreviewWidth"), FormPreviewWidth);
    Settings.SetValue(dialogs, QStringLiteral("FormWidth"), FormWidth);
    Settings.SetValue(dialogs, QStringLiteral("FormWordWrap"), FormWordWrap);
}

void UnregisterDialogWindows()
{
    WindowFactory().Unregister<TInputExDlg>();
    WindowFactory().Unregister<TServerSelectDlg>();
    WindowFactory().Unregister<TDDActDlg>();
    WindowFactory().Unregister<TOpenDialogEx>();
    WindowFactory().Unregister<TFailedSaveDlg>();
    WindowFactory().Unregister<TCharsSelectDlg>();
    WindowFactory().Unregister<TMultAppsEditDlg>();
    WindowFactory().Unregister<TInputForm>();
    WindowFactory().Unregister<TCalendarDialog>();
    WindowFactory().Unregister<TWaitForm>();
    InputFormHooks() = {};
    // Dropping the providers also drops the captured caret function, so it is not called through
    // them after this point.
    PlacementProviders() = {};
    // Cleared one by one, because resetting the whole hook object would also wipe hooks that were
    // not set here.
    MacroDispatchHooks().CaretRect = nullptr;
    MacroDispatchHooks().TrayRect = nullptr;
}

} // namespace bvx
