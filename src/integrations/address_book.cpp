#include "integrations/address_book.h"

#include "database/db_backend.h"
#include "integrations/quick_mail.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace bvx
{

namespace
{

// FN and the first EMAIL of a vCard, for cards that keep only that.
void FromVCard(const QString &Card, QString &Name, QString &Email)
{
    for (QString line : Card.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = line.left(colon).section(u';', 0, 0).toUpper();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("FN") && Name.isEmpty())
            Name = value;
        else if (key == QLatin1String("EMAIL") && Email.isEmpty())
            Email = value;
    }
}

void SortByName(std::vector<TAddressBookContact> &Contacts)
{
    std::stable_sort(Contacts.begin(), Contacts.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a.Name.isEmpty() ? a.Email : a.Name,
                                           b.Name.isEmpty() ? b.Email : b.Name) < 0;
    });
}

} // namespace

std::vector<TAddressBookContact> ReadAddressBook(const QString &File)
{
    std::vector<TAddressBookContact> contacts;
    if (!QFileInfo(File).isFile())
        return contacts;
    // A copy with its journal: the mail program may hold the book locked.
    QTemporaryDir copy;
    const QString target = copy.filePath(QStringLiteral("abook.sqlite"));
    if (!copy.isValid() || !QFile::copy(File, target))
        return contacts;
    for (const char *journal : {"-wal", "-journal"})
        if (QFileInfo::exists(File + QLatin1String(journal)))
            QFile::copy(File + QLatin1String(journal), target + QLatin1String(journal));
    try {
        std::unique_ptr<TDBBackend> db = CreateSQLiteBackend();
        TDBParams p;
        p.Add(QStringLiteral("Database"), target);
        p.Add(QStringLiteral("OpenMode"), copy.isValid() && QFileInfo::exists(target + QStringLiteral("-wal"))
                                              ? QStringLiteral("ReadWrite") // the journal is applied to the copy only
                                              : QStringLiteral("ReadOnly"));
        db->Open(p);
        const TDBResult r = db->Execute(
            QStringLiteral("SELECT card, name, value FROM properties WHERE name IN "
                           "('DisplayName', 'FirstName', 'LastName', 'PrimaryEmail', '_vCard') ORDER BY card"),
            {});
        QHash<QString, QHash<QString, QString>> cards;
        QStringList order;
        for (const auto &row : r.Rows) {
            const QString card = row[0].toString();
            if (!cards.contains(card))
                order << card;
            cards[card].insert(row[1].toString(), row[2].toString());
        }
        for (const QString &card : order) {
            const QHash<QString, QString> &v = cards[card];
            TAddressBookContact c;
            c.Name = v.value(QStringLiteral("DisplayName")).trimmed();
            if (c.Name.isEmpty())
                c.Name = (v.value(QStringLiteral("FirstName")) + u' ' + v.value(QStringLiteral("LastName"))).trimmed();
            c.Email = v.value(QStringLiteral("PrimaryEmail")).trimmed();
            FromVCard(v.value(QStringLiteral("_vCard")), c.Name, c.Email);
            if (!c.Email.isEmpty())
                contacts.push_back(c);
        }
    } catch (const std::exception &) {
        return {};
    }
    SortByName(contacts);
    return contacts;
}

std::vector<TAddressBookContact> MailProfileContacts()
{
    std::vector<TAddressBookContact> all;
    const QString prefs = DefaultMailProfilePrefs();
    if (prefs.isEmpty())
        return all;
    const QDir profile = QFileInfo(prefs).absoluteDir();
    for (const QString &book : profile.entryList({QStringLiteral("abook*.sqlite")}, QDir::Files, QDir::Name))
        for (TAddressBookContact &c : ReadAddressBook(profile.filePath(book)))
            if (std::find(all.begin(), all.end(), c) == all.end())
                all.push_back(std::move(c));
    SortByName(all);
    return all;
}

TAddressBookDlg::TAddressBookDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AddressBookDlg"));
    setWindowTitle(QStringLiteral("Address Book"));
    auto *layout = new QVBoxLayout(this);
    fFilter = new QLineEdit(this);
    fFilter->setObjectName(QStringLiteral("Filter"));
    fFilter->setPlaceholderText(QStringLiteral("Type a name or an address"));
    layout->addWidget(fFilter);
    fList = new QListWidget(this);
    fList->setObjectName(QStringLiteral("Contacts"));
    fList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(fList, 1);
    auto *grid = new QGridLayout;
    const char *labels[3] = {"To ->", "CC ->", "BCC ->"};
    for (int i = 0; i < 3; ++i) {
        fAdd[size_t(i)] = new QPushButton(QString::fromLatin1(labels[i]), this);
        fEdit[size_t(i)] = new QLineEdit(this);
        fEdit[size_t(i)]->setObjectName(QStringLiteral("Field%1").arg(i + 1));
        grid->addWidget(fAdd[size_t(i)], i, 0);
        grid->addWidget(fEdit[size_t(i)], i, 1);
        connect(fAdd[size_t(i)], &QPushButton::clicked, this, [this, i] { AddSelected(i + 1); });
    }
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOk = buttons->button(QDialogButtonBox::Ok);
    fCancel = buttons->button(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(fList, &QListWidget::itemDoubleClicked, this, [this] {
        if (fFields > 0)
            AddSelected(1);
    });
    resize(460, 420);
    SetEditFields(1);
}

void TAddressBookDlg::SetContacts(std::vector<TAddressBookContact> Contacts)
{
    fContacts = std::move(Contacts);
    fList->clear();
    for (const TAddressBookContact &c : fContacts) {
        auto *item = new QListWidgetItem(
            c.Name.isEmpty() ? c.Email : QStringLiteral("%1 <%2>").arg(c.Name, c.Email), fList);
        item->setData(Qt::UserRole, c.Email);
    }
    ApplyFilter();
}

void TAddressBookDlg::SetEditFields(int Count)
{
    fFields = std::clamp(Count, 0, 3);
    for (int i = 0; i < 3; ++i) {
        fAdd[size_t(i)]->setVisible(i < fFields);
        fEdit[size_t(i)]->setVisible(i < fFields);
    }
}

QStringList TAddressBookDlg::Chosen(int Class) const
{
    QStringList out;
    if (Class < 1 || Class > fFields)
        return out;
    for (const QString &a : fEdit[size_t(Class - 1)]->text().split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out;
}

void TAddressBookDlg::ApplyFilter()
{
    const QString f = fFilter->text().trimmed();
    for (int i = 0; i < fList->count(); ++i)
        fList->item(i)->setHidden(!f.isEmpty() && !fList->item(i)->text().contains(f, Qt::CaseInsensitive));
}

void TAddressBookDlg::AddSelected(int Class)
{
    QLineEdit *edit = fEdit[size_t(Class - 1)];
    QStringList now = Chosen(Class);
    for (QListWidgetItem *item : fList->selectedItems()) {
        const QString a = item->data(Qt::UserRole).toString();
        if (!item->isHidden() && !now.contains(a, Qt::CaseInsensitive))
            now << a;
    }
    edit->setText(now.join(QStringLiteral("; ")));
}

} // namespace bvx
