#include "mainwindow/dialog_registry.h"

#include "macros/text_macros.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"

namespace bvx
{

namespace
{
template <class T> void Add()
{
    WindowFactory().Register<T>([] { return std::make_unique<T>(); });
}
} // namespace

void RegisterDialogWindows()
{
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
}

} // namespace bvx
