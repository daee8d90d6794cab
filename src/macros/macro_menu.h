#pragma once
// The menu of macro commands offered wherever a macro is inserted: five
// layout texts, the builder that turns a layout into menu entries (or into
// the ribbon's macro groups), the sub-entry tables (keys, date presets, mail
// data, directory fields), and TMacroPopup, which shows such a menu and
// returns the macro text of the chosen entry.

#include "macros/macro_table.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class QObject;
class QToolBar;

namespace bvx
{

// Entry numbers of a layout beyond the rows.
constexpr int kMacroVariablesEntry = 2147483646;
constexpr int kCustomMacroEntry = 2147483647;

enum TMacroMenuLayout : int { mmlFull, mmlRibbon, mmlParams, mmlEmbed, mmlEmbedOutput };
// ">" group caption id, "[" "]" its entries, "#" a row, "-" a separator.
const QString &MacroMenuLayout(TMacroMenuLayout Layout);

// What the menus depend on outside the macro table.
struct TMacroMenuEnvironment {
    // Rows that are not visible are offered too (the "-hidden" switch).
    bool ShowHiddenMacros = false;
    // The mail-client add-in lies next to the program (row 89).
    bool MailAddInPresent = false;
    // Signed in to the directory service of the cloud (the directory-field names).
    bool DirectorySignedIn = false;
    // Whether the AI engine of a row (81 translation, 147 generation) is ready.
    std::function<bool(int Row)> AIReady;
    // The phrase editor can place form controls into a formatted phrase
    // (row 96); until then its entries are not offered.
    bool EmbeddedControlsReady = false;
    // Names of the global variables of the outer data context.
    std::function<QStringList()> GlobalVariableNames;
};
TMacroMenuEnvironment &MacroMenuEnvironment();

// Click handlers of the entries: each receives the entry's action (its tag
// through ObjectTag, its caption through text()).
struct TMacroMenuHandlers {
    std::function<void(QAction *)> Variable, TempValue, Key, Row96, DateTime, MailData, DirectoryField, Macro;
};

// Empties Root and fills it from Layout (empty: the parameters-only layout
// with NeedParams, else the full one).
void BuildMacroMenuItems(QMenu *Root, TQozMacroTypes AllowedKinds, bool NeedParams, const QString &Layout,
                         const TMacroMenuHandlers &Handlers);
// Reads one level of Layout from Pos into Parent; Pos ends after its "]".
void BuildMacroMenuLevel(QMenu *Parent, const QString &Layout, int &Pos, TQozMacroTypes AllowedKinds,
                         bool NeedParams, const TMacroMenuHandlers &Handlers);
// Adds entry Number (a row, a group caption id with IsGroup, or one of the
// two special entries); the new group's menu, or null.
QMenu *AddMacroMenuEntry(QMenu *Parent, int Number, bool IsGroup, TQozMacroTypes AllowedKinds, bool NeedParams,
                         const TMacroMenuHandlers &Handlers);
bool IsMacroGroupAllowed(int CaptionId, TQozMacroTypes AllowedKinds);

// The ribbon variant: Bar's items are replaced by the ribbon layout; top
// groups become tool buttons with a menu, rows actions. Click receives the
// action; Image gives the ribbon's picture of an image number (none without it).
void BuildMacroRibbonItems(QToolBar *Bar, const std::function<void(QAction *)> &Click, QObject *Owner,
                           const std::function<QIcon(int ImageIndex)> &Image = {});
// The pictures of a built ribbon variant again (a new look), its items kept.
void SetMacroRibbonImages(QToolBar *Bar, const std::function<QIcon(int ImageIndex)> &Image);

// The caption of a row in menus: settemp and gettemp add their value's name.
QString GetMacroDisplayText(int Row, const QString &Occurrence);
QString GetMacroSubItemCaption(int Row, int Index);
int GetDirectoryFieldTextId(int Index);
QString GetDirectoryFieldMacro(int Index, bool WithVariableName);
int GetMailDataFieldTextId(int Position);
QString GetMailDataFieldMacro(int Position);
QString GetKeyItemCaption(int Index);
QString GetKeyItemMacro(int Index);
QString GetDateTimePresetCaption(int Index);
QString GetDateTimePreset(int Index);
int MacroShortCutOf(int Row);
int MacroImageIndexOf(int Row);
// The ribbon's image numbers of a row and of a group (by caption id); -1 for none.
int MacroRibbonImageOf(int Row);
int MacroGroupRibbonImageOf(int CaptionId);

class TMacroPopup
{
public:
    TMacroPopup();
    ~TMacroPopup();

    // The macro text of the entry chosen in a menu popped up at PopupPos
    // (empty when none was chosen).
    bool GetMacroString(const QPoint &PopupPos, TQozMacroTypes AllowedTypes, QString &Result,
                        bool IncludeGlobalVars, bool AInMacroEmbed, const QString &AVarName, bool NeedParams);
    bool GetEmbedString(const QPoint &PopupPos, bool OutputOnly, QString &Result);
    bool GetInnerMacroString(const QPoint &PopupPos, QAction *ManualItem, QString &Result, QAction *EditItem);
    QString GetEmbedStringMacro(const QString &Text);

    // The handlers that build InsertString, for menus built elsewhere.
    TMacroMenuHandlers Handlers();
    QMenu *Popup() const { return fPopup; }

    QString Params;
    QString InsertString;
    QString VarName;
    bool InMacroEmbed = false;
    bool OuterEmbedMode = false;
    // Tests and scripted runs choose the entry instead of the user; unset,
    // the menu is shown modally.
    std::function<QAction *(QMenu *Menu)> ChooseEntry;

private:
    void MacroClick(QAction *A);
    QString Run(const QPoint &PopupPos);
    QMenu *fPopup;
};

TMacroPopup &MacroPopup();

} // namespace bvx
