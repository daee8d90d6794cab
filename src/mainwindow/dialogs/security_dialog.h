#pragma once
// Who may read and who may write a folder of a shared phrase database: one
// row per grant (everyone, the current user, a user, a group or a domain,
// reading or writing). After OK the caller reads the six comma-separated
// lists back and applies them to the folder, and to its sub-folders when
// "Include subfolders" is ticked. Names are typed or picked from the
// accounts and groups of this computer. In root mode the folder's owner can
// be defined too; it is written by the caller after OK.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class TCustomQozFolder;

// One grant.
class TPermSection : public QWidget
{
    Q_OBJECT
public:
    enum TKind : int { pkEveryone = 0, pkCurrentUser = 1, pkUser = 2, pkGroup = 3, pkDomain = 4 };
    explicit TPermSection(QWidget *Parent = nullptr);
    // AType 2 user, 3 group, 4 domain; "*" is everyone, the current user's
    // name the current user. ARW: 0 read, 1 write.
    void SetSectionData(int AType, int ARW, const QString &AValue);
    // The type, right and name the row stands for (everyone: a user "*";
    // the current user: a user of that name).
    void GetSectionData(int &AType, int &ARW, QString &AValue) const;
    // Back to everyone with write.
    void Clear();
    // A user, group or domain row without a name.
    bool Empty() const;
    bool AllWrite() const;
    void SetLast(bool Last, bool Only);

    QComboBox *TypeCombo = nullptr, *ValsCombo = nullptr, *RWCombo = nullptr;
    QToolButton *DelBtn = nullptr, *AddBtn = nullptr;
    static QString &CurrentUser();
    // The names offered for a row of type Type (user, group, domain), read
    // when its name field drops down empty; local accounts and groups
    // unless replaced.
    static std::function<QStringList(int Type)> &NameSource();

signals:
    void AddClicked(TPermSection *Row);
    void DelClicked(TPermSection *Row);
    void Changed();

private:
    void TypeChanged();
    void UpdateButtons();
    bool fLast = true, fOnly = true;
};

class TSecurityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TSecurityDialog(QWidget *Parent = nullptr);
    // Fills the rows from the folder's permissions; CurrentUser is the name
    // the current-user rows stand for.
    void SetData(TCustomQozFolder *Folder, const QString &CurrentUser);
    QString RU() const { return List(pkUserList, 0); }
    QString WU() const { return List(pkUserList, 1); }
    QString RG() const { return List(TPermSection::pkGroup, 0); }
    QString WG() const { return List(TPermSection::pkGroup, 1); }
    QString RD() const { return List(TPermSection::pkDomain, 0); }
    QString WD() const { return List(TPermSection::pkDomain, 1); }
    const std::vector<TPermSection *> &Sections() const { return fSections; }
    TPermSection *AddSection();
    void DeleteSection(TPermSection *Row);

    QLabel *OwnLabel = nullptr;
    QLabel *ChangeOwnerLbl = nullptr;
    QCheckBox *SubFoldersCheck = nullptr;
    QPushButton *OkBtn = nullptr;
    // Root mode: "Define Owner" is offered.
    void SetRootMode(bool Root);
    // The owner defined in the dialog (OwnerChanged: differs from the
    // folder's); nothing is written to the folder here.
    QString NewOwner() const { return fNewOwner; }
    bool OwnerChanged() const { return fOwnerChanged; }
    // Asks for the owner's name (false: cancelled); an input box when unset.
    std::function<bool(QString &Owner)> AskOwner;
    void DefineOwner();

private:
    static constexpr int pkUserList = TPermSection::pkUser;
    QString List(int Type, int RW) const;
    void RemoveRedundant();
    void UpdateRows();
    void Clear();
    void UpdateOwnLabel();
    QString fOwner, fNewOwner;
    bool fOwnerChanged = false;
    QVBoxLayout *fRows = nullptr;
    std::vector<TPermSection *> fSections;
};

} // namespace bvx
