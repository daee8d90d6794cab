#pragma once
// The window's ribbon: tabs of captioned groups, each a tool bar over the
// window's named actions, so a state set on an action shows on the ribbon,
// in the menus and in the pop-ups alike. The catalogue names every action
// the window offers, its text tag and its caption before translation.

#include <QIcon>
#include <QTabWidget>
#include <QToolBar>

#include <functional>
#include <span>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace bvx
{

struct TActionEntry {
    const char *Name;
    int Tag;             // language text of the caption (0: the caption stays)
    const char *Caption; // before translation
};

// What the tag of an item of the ribbon's macro menus names: a language
// text (tags below 0), a macro command (0..2999: command tag - 1024) or a
// sub-entry of a macro (3000 and up: digits 2-3 the sub-entry, 4.. the command).
struct TRibbonMacroTag {
    enum TKind { rmText, rmMacro, rmSubEntry } Kind = rmText;
    int Text = 0, Macro = 0, SubEntry = 0;
    bool operator==(const TRibbonMacroTag &) const = default;
};
TRibbonMacroTag SplitRibbonMacroTag(int Tag);

// Every action of the window, by object name.
std::span<const TActionEntry> ActionCatalogue();

// The desktop icon-theme name of an action's picture (empty: none).
QString ActionIconName(const QString &Action);
// Whether an action's picture follows the look: the tree pictures (the
// history entry) keep their own colours in the dark look.
bool ActionIconThemed(const QString &Action);
// An icon of the desktop's theme ("a|b": b where the theme has no a);
// Dark: drawn light for a dark ground.
QIcon ThemedIcon(const QString &ThemeName, bool Dark);
// Gives every action with a picture its icon for the look.
void ApplyActionIcons(const std::function<QAction *(const QString &)> &Named, bool Dark);
// The desktop icon-theme name standing in for picture Index of the ribbon's
// image list (the macro groups' pictures); empty for none.
QString RibbonImageName(int Index);
// That picture for the look; null for none.
QIcon RibbonImage(int Index, bool Dark);

// A captioned group of the ribbon (its object name is the group's, e.g. "TrashBar").
class TRibbonGroup : public QWidget
{
    Q_OBJECT
public:
    TRibbonGroup(const QString &Name, int Tag, const QString &Caption, QWidget *Parent);
    QToolBar *Bar() const { return fBar; }
    QLabel *Label() const { return fLabel; }
    void SetCaption(const QString &Text);
    // Pictures only, the captions in the tool tips, also in a wide window.
    void SetCompact(bool On);
    bool Compact() const;
    // How the group shows: 0 buttons with captions, 1 pictures only (the
    // captions in the tool tips), 2 one drop-down button with the group's
    // caption whose menu holds its commands.
    int Level() const { return fLevel; }
    void SetLevel(int Level);
    // The level of a wide window.
    int BaseLevel() const { return fBaseLevel; }
    // Whether the group can become one drop-down button (no fields in it).
    bool CanDrop() const;
    QToolButton *DropButton() const { return fDrop; }
    // What the drop-down's menu holds, in order (null: a separator): the
    // shown commands, a button's own menu as its menu entry, then the More
    // button's entries.
    QList<QAction *> DropEntries() const;

signals:
    // A button came, went, showed, hid or got another caption.
    void ButtonsChanged();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QToolBar *fBar;
    QLabel *fLabel;
    QToolButton *fDrop;
    int fLevel = 0, fBaseLevel = 0;
    QString fButtons; // the shown buttons' names and captions

    bool IsMoreButton(const QWidget *W) const;
    void UpdateDropPicture();
    void FillDropMenu(QMenu *Menu);
};

// The name of an entry of a group's drop-down: its action's, or for a
// group's own menu (the macro groups) that menu's, which its button shares.
QString DropEntryName(const QAction *Entry);

class TRibbon : public QTabWidget
{
    Q_OBJECT
public:
    // Named gives the window's action of a name (made on first use).
    TRibbon(const std::function<QAction *(const QString &)> &Named, QWidget *Parent);
    TRibbonGroup *Group(const QString &Name) const;
    // Shows or hides a group; hidden groups leave no gap.
    void ShowGroup(const QString &Name, bool Visible);
    bool GroupShown(const QString &Name) const;
    // Captions of the tabs and groups from the language texts of their tags.
    void Translate();
    int TabIndex(const QString &Name) const;
    // Each tab's row of groups fitted to the width again once the events at
    // hand are through (its buttons or captions changed), or at once.
    void FitGroups();
    void FitNow();

signals:
    // The groups of tab Index collapsed or expanded to fit.
    void GroupsFitted(int Index);

private:
    // Every tab keeps the height of its groups at full size.
    void MeasureHeight();
};

} // namespace bvx
