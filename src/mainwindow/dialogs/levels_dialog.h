#pragma once
// The "Manage levels" window of a database phrase file: its content levels
// (one version of every phrase's text, usually one per language) with their
// names and hotkeys; levels are added, renamed and deleted here, and the
// focused level's content is shown in the main window.

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace bvx
{

class TCustomQozFile;
class TQozLevel;

class TLevelsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLevelsDlg(QWidget *Parent = nullptr);

    // The rows: the levels of AList that belong to AFile, in list order;
    // CurLevel (or the first row) focused.
    void LoadLevels(const QList<TQozLevel *> &AList, TCustomQozFile *AFile, TQozLevel *CurLevel,
                    bool IsMaster);
    void Translate();

    // What a row's name column shows for a level.
    static QString LevelName(const TQozLevel *Level);
    // A name typed for a level: a language's name (in any letter case) sets
    // the language as the level's key, any other text is name and key.
    static void SetLevelName(TQozLevel *Level, const QString &Text);

    void AddLevelActExecute();
    void DelLevelActExecute();
    TQozLevel *FocusedLevel() const;

    // The focused level changed (the main window shows its content).
    std::function<void(TQozLevel *Level, bool Focused)> LevelChangeProc;
    // The window was closed (the main window's levels follow).
    std::function<void()> OnClosed;

    TCustomQozFile *ParentFile = nullptr;
    bool IsMasterUser = false;
    QStringList LangList;

    QLabel *Label1;
    QTreeWidget *LevelTree;
    QPushButton *AddBtn, *DelBtn, *OkBtn;

protected:
    void hideEvent(QHideEvent *E) override;

private:
    void FillRow(QTreeWidgetItem *Row) const;
    QTreeWidgetItem *AddRow(TQozLevel *Level);
    void FocusChanged();
};

} // namespace bvx
