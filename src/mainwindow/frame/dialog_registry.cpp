#include "mainwindow/frame/dialog_registry.h"

#include "database/sql_path_dialog.h"
#include "dialogs/data_select.h"
#include "dialogs/network_search.h"
#include "dialogs/small_dialogs.h"
#include "integrations/address_book.h"
#include "integrations/update_select_dialog.h"
#include "macroforms/form_window.h"
#include "macros/macro_dispatch.h"
#include "macros/text_macros.h"
#include "mainwindow/dialogs/exec_target_dialog.h"
#include "mainwindow/trees/tree_rows.h"
#include "platform/x11/window_info.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"
#include "ui/window_placement.h"

namespace bvx
{

namespace
{
template <class T> void Add()
{
    WindowFactory().Register<T>([] { return std::make_unique<T>(); });
}

bool X11WindowRect(quintptr Wnd, TScreenRect &R)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!x11::WindowScreenRect(x11::TWindowId(Wnd), x, y, w, h))
        return false;
    R = {x, y, x + w, y + h};
    return true;
}

void InstallPlacement(std::function<QRect()> CaretThreadRect, TCaretQuery QueryCaret)
{
    TPlacementProviders &p = PlacementProviders();
    p.WindowRect = X11WindowRect;
    // The caret the caret thread found last, when it lies in the window;
    // else one question to the window's application.
    p.ApplicationCaret = [CaretThreadRect, QueryCaret](quintptr Wnd, TScreenRect &R) {
        QRect c = CaretThreadRect ? CaretThreadRect() : QRect();
        TScreenRect w;
        if (c.isValid() && X11WindowRect(Wnd, w) && w.ToQRect().contains(c.topLeft())) {
            R = TScreenRect::FromQRect(c);
            return true;
        }
        c = QRect();
        if (!QueryCaret || !QueryCaret(Wnd, c) || !c.isValid())
            return false;
        R = TScreenRect::FromQRect(c);
        return true;
    };
    // With the accessibility switch: the caret thread's report as it is.
    p.AccessibleCaret = [CaretThreadRect](quintptr, TScreenRect &R) {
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

void RegisterDialogWindows(std::function<QRect()> CaretThreadRect, TCaretQuery QueryCaret)
{
    InstallPlacement(std::move(CaretThreadRect), std::move(QueryCaret));
    // The item picker draws the pictures of the program's trees.
    DataSelectImages() = [](int Index) { return TreeImage(Index); };
    // The connection-path dialog offers the computers of the local network.
    SetNetworkSearchFactory([]() -> std::unique_ptr<INetworkSearch> {
        return std::make_unique<TNetworkSearchThread>(false);
    });
    Add<TInputExDlg>();
    Add<TExecTargetDlg>();
    Add<TServerSelectDlg>();
    Add<TDDActDlg>();
    Add<TOpenDialogEx>();
    Add<TFailedSaveDlg>();
    Add<TCharsSelectDlg>();
    Add<TMultAppsEditDlg>();
    Add<TInputForm>();
    Add<TSetDefsDlg>();
    Add<TCalendarDialog>();
    Add<TWaitForm>();
    Add<TUpdateSelDlg>();
    Add<TAddressBookDlg>();
    TInputFormHooks &input = InputFormHooks();
    input.TestInput = [](const QString &Text, const QString &Kind, bool SingleLine) {
        return RegexMatchText(Text, Kind, SingleLine);
    };
    input.KindIndex = [](const QString &Kind) { return FormFieldTypeOf(Kind, 7); };
}

void ApplyPlacementSettings(const TSettings &Settings)
{
    const QString dialogs = QStringLiteral("Dialogs");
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
    Settings.SetValue(dialogs, QStringLiteral("FormOnTop"), FormOnTop);
    Settings.SetValue(dialogs, QStringLiteral("FormShowPreview"), FormShowPreview);
    Settings.SetValue(dialogs, QStringLiteral("FormPreviewWidth"), FormPreviewWidth);
    Settings.SetValue(dialogs, QStringLiteral("FormWidth"), FormWidth);
    Settings.SetValue(dialogs, QStringLiteral("FormWordWrap"), FormWordWrap);
}

void UnregisterDialogWindows()
{
    WindowFactory().Unregister<TInputExDlg>();
    WindowFactory().Unregister<TUpdateSelDlg>();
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
    SetNetworkSearchFactory({});
    DataSelectImages() = nullptr;
    PlacementProviders() = {};
    MacroDispatchHooks().CaretRect = nullptr;
    MacroDispatchHooks().TrayRect = nullptr;
}

} // namespace bvx
