#include "macros/data/data_macros.h"

#include "foundation/table_reader.h"
#include "integrations/spreadsheet_reader.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"

namespace bvx
{

TDataMacroPorts &DataMacroPorts()
{
    static TDataMacroPorts p;
    return p;
}

void InstallDataMacros()
{
    SetMacroProc(5, HandleAdLdapMacro);
    SetMacroProc(27, HandleTextFileMacro);
    SetMacroProc(28, HandleImgFileMacro);
    SetMacroProc(75, HandleWordFileMacro);
    SetMacroProc(76, HandleRtfFileMacro);
    SetMacroProc(77, HandleHtmlFileMacro);
    SetMacroProc(78, HandleInsertFileMacro);
    SetMacroProc(80, HandleOpenDlgMacro);
    SetMacroProc(89, HandleOlMailDataMacro);
    SetMacroProc(90, HandleDetectGenderMacro);
    SetMacroProc(91, HandleFindNameMacro);
    SetMacroProc(92, HandlePasteFileMacro);
    SetMacroProc(93, HandleDocGenMacro);
    SetMacroProc(95, HandleEmbedFileMacro);
    SetMacroProc(97, HandleExtractCellMacro);
    SetMacroProc(98, DoExtractXML);
    SetMacroProc(102, DoHTTP);
    SetMacroProc(103, HandleSaveDlgMacro);
    SetMacroProc(126, HandleGetXlsColMacro);
    SetMacroProc(127, HandleGetXlsRowMacro);
    SetMacroProc(128, HandleExtractXlsColMacro);
    SetMacroProc(129, HandleExtractXlsRowMacro);
    SetMacroProc(130, HandleXlsMacro);
    SetMacroProc(131, HandleCsvMacro);
    SetMacroProc(138, HandleSqlMacro);
    SetMacroProc(145, HandleMtGenderSwitchMacro);
    // The end of an execution closes the spreadsheet the macros opened and
    // forgets the table file, so the next execution reads the files again.
    MacroStateHooks().CloseSpreadsheet = [] {
        CloseExcel();
        ClearTableFileCache();
    };
}

} // namespace bvx
