#pragma once
// The mail program's address books (abook*.sqlite in its profile) and the
// picker that chooses recipients from them. The books are read from copies
// opened read-only, so a running mail program's lock never blocks them and
// nothing is ever written back.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace bvx
{

struct TAddressBookContact {
    QString Name;  // display name, else first and last name
    QString Email; // primary address
    bool operator==(const TAddressBookContact &o) const { return Name == o.Name && Email == o.Email; }
};

// The contacts of one book with an address, sorted by name; none when the
// file does not open.
std::vector<TAddressBookContact> ReadAddressBook(const QString &File);
// Every book of the mail program's default profile.
std::vector<TAddressBookContact> MailProfileContacts();

// Recipients by class: 1 To, 2 CC, 3 BCC.
class TAddressBookDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAddressBookDlg(QWidget *Parent = nullptr);

    void SetContacts(std::vector<TAddressBookContact> Contacts);
    // How many recipient lines are shown (0..3); 0: the book is only browsed.
    void SetEditFields(int Count);
    int EditFields() const { return fFields; }
    // The addresses of a recipient line (1..3), as typed or added.
    QStringList Chosen(int Class) const;

    QLineEdit *Filter() const { return fFilter; }
    QListWidget *ContactList() const { return fList; }
    QPushButton *AddButton(int Class) const { return fAdd[size_t(Class - 1)]; }
    QLineEdit *Field(int Class) const { return fEdit[size_t(Class - 1)]; }
    QPushButton *OkButton() const { return fOk; }
    QPushButton *CancelButton() const { return fCancel; }

private:
    void ApplyFilter();
    void AddSelected(int Class);

    std::vector<TAddressBookContact> fContacts;
    int fFields = 1;
    QLineEdit *fFilter = nullptr;
    QListWidget *fList = nullptr;
    std::array<QPushButton *, 3> fAdd{};
    std::array<QLineEdit *, 3> fEdit{};
    QPushButton *fOk = nullptr, *fCancel = nullptr;
};

} // namespace bvx
