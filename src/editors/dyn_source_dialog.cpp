/*
 * Lets the user describe an outside data source and turns the answers into three texts: a
 * "Key=Value;" connection string, a query and a column map joined with "|". TDynConnectionDlg
 * shows one settings frame at a time; ChooseSource deletes the old one, builds the one that fits
 * the source and hands the old texts over to it. Frames report edits through OnChange to
 * FrameParamsChanged, which enables OK and Preview. DoPreview loads the source into a temporary
 * folder and copies the chosen columns back to the dialog. The server frame tests its connection
 * on a TSQLThread and listens to the latest test alone.
 */
#include "editors/dyn_source_dialog.h"

#include "database/outside_sql.h"
#include "phrasedata/services.h"
#include "phrasefiles/dynamic_folders.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QApplication>
#include <QUrl>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

// The position in this table is the source's number: it is also the row in SourceCombo and the
// index into kSourceNames. A new source therefore needs an entry at the same place in both tables,
// and the bounds 6 and 7 written out in the loops and range checks have to grow with them.
const char *const kDriverIDs[] = {"MSExcel", "CSV", "FB", "MSSQL", "MSAcc", "MySQL", "SQLite"};
const char *const kSourceNames[] = {"MS Excel", "CSV", "Firebird SQL", "MS SQL", "MS Access", "MySQL", "SQLite"};
// Same order as FieldCombo(). These words are written into the column map and compared with exact
// case when it is read, so renaming one would make existing maps lose that column.
const char *const kFieldKeys[] = {"Description", "Text", "Autotext", "Hotkey", "Folder"};

// The value of Key in "Key=Value;Key=Value" (names ignoring case) and
// whether the key is there.
QString Param(const QString &ConStr, const char *Key, bool *Found = nullptr)
{
    // The first matching key wins. The split at the first "=" leaves later ones in the value:
    // "FileName=a=b.csv" gives "a=b.csv". Spaces around the key are dropped, those in the value
    // are kept.
    for (const QString &item : ConStr.split(u';')) {
        const qsizetype eq = item.indexOf(u'=');
        // eq > 0 passes over pieces without a name or without "=", such as the empty piece after a
        // closing ";".
        if (eq > 0 && item.left(eq).trimmed().compare(QLatin1String(Key), Qt::CaseInsensitive) == 0) {
            if (Found)
                *Found = true;
            return item.mid(eq + 1);
        }
    }
    // Found tells a missing key from one with an empty value; the returned text is empty in both
    // cases.
    if (Found)
        *Found = false;
    return {};
}

bool IsYes(const QString &S)
{
    return S.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

// Returns the field's label and not its value, so a refused password does not end up in the
// message. Callers read an empty result as "nothing wrong", so a field that can hold text needs a
// label that is not empty.
QString FirstWithSemicolon(std::initializer_list<std::pair<QString, QString>> Fields)
{
    for (const auto &[name, value] : Fields) {
        if (value.contains(u';'))
            return name;
    }
    return {};
}

QString SourceTip(int Index)
{
    static const char *const tips[] = {"Each row of a worksheet becomes a phrase.",
                                       "Each line of a delimited text file becomes a phrase.",
                                       "Each row of a Firebird query becomes a phrase.",
                                       "Each row of an MS SQL query becomes a phrase.",
                                       "Each row of the database query becomes a phrase."};
    // The sources after the fourth share the general text: MS Access (4), MySQL (5) and SQLite (6)
    // all end at entry 4. Index must not be negative; both callers see to that.
    const int i = Index <= 4 ? Index : 4;
    return TranslateStrOr(3845 + i, tips[i]);
}

// Labels may carry "&" as the mark of a shortcut key; in a message it would show up as a plain
// character.
QString StripAmp(QString S)
{
    return S.remove(u'&');
}

void BrowseInto(QWidget *Parent, QLineEdit *Edit, const QString &Filter)
{
    // The stored filters are "Text|Pattern": the dialog takes "Text".
    QString f = Filter.section(u'|', 0, 0);
    const QString start = Edit->text();
    const QString picked = QFileDialog::getOpenFileName(Parent, QString(), start, f);
    // Cancelling the file dialog gives an empty path and leaves the field as it was. A picked path
    // goes in through setText, whose textChanged signal then reports the edit.
    if (!picked.isEmpty())
        Edit->setText(picked);
}

} // namespace

QString DynSourceDriverID(int Kind)
{
    // A number outside the table gives an empty ID instead of reading past its end.
    return Kind >= 0 && Kind < 7 ? QLatin1String(kDriverIDs[Kind]) : QString();
}

// ---------------------------------------------------------------- frames

TBaseDynSettingsFrame::TBaseDynSettingsFrame(QWidget *AOwner, const QString &ADriverStr)
    : QWidget(AOwner), fDriverStr(ADriverStr)
{
}

void TBaseDynSettingsFrame::Changed()
{
    // OnChange is assigned after the frame has been constructed, so signals raised while it is
    // being built find it unset.
    if (OnChange)
        OnChange();
}

// Serves both file sources. With Sheet set the frame has SheetLbl and SheetEdit but no TECheck,
// otherwise the reverse; the widgets left out stay null, so the other methods must test fSheet or
// the pointer before using them.
TDynFileSettingsFrame::TDynFileSettingsFrame(QWidget *AOwner, const QString &ADriverStr, bool Sheet)
    : TBaseDynSettingsFrame(AOwner, ADriverStr), fSheet(Sheet)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    FileLbl = new QLabel(this);
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    BrowseBtn = new QPushButton(QStringLiteral("…"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto *row = new QHBoxLayout;
    row->addWidget(FileEdit, 1);
    row->addWidget(BrowseBtn);
    form->addRow(FileLbl, row);
    FileLbl->setBuddy(FileEdit);
    if (fSheet) {
        SheetLbl = new QLabel(this);
        SheetEdit = new QLineEdit(this);
        SheetEdit->setObjectName(QStringLiteral("SheetEdit"));
        form->addRow(SheetLbl, SheetEdit);
    }
    HeaderCheck = new QCheckBox(this);
    HeaderCheck->setObjectName(QStringLiteral("HeaderCheck"));
    form->addRow(HeaderCheck);
    if (!fSheet) {
        TECheck = new QCheckBox(this);
        TECheck->setObjectName(QStringLiteral("TECheck"));
        form->addRow(TECheck);
    }
    // IsEmpty looks at the file name alone, so the other fields can change without affecting the
    // dialog's buttons.
    connect(FileEdit, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] {
        BrowseInto(this, FileEdit, fSheet ? TranslateStrOr(2079, "Spreadsheets (*.xlsx *.xls)")
                                          : TranslateStrOr(806, "CSV files (*.csv)"));
    });
    Translate();
}

void TDynFileSettingsFrame::Translate()
{
    FileLbl->setText(TranslateStrOr(3880, "File:"));
    if (SheetLbl)
        SheetLbl->setText(TranslateStrOr(3881, "Sheet:"));
    HeaderCheck->setText(TranslateStrOr(3882, "First row contains column headings"));
    if (TECheck)
        TECheck->setText(TranslateStrOr(2172, "The file is a snippet export"));
}

// Builds the text that SetParams reads back. For CSV, the file "a.csv" with headings and ";" as
// separator gives "DriverID=CSV;FileName=a.csv;HasHeader=YES;Delim=§§". In the CSV branch each
// later setting brings its own leading ";", whereas the sheet branch closes each value with one.
QString TDynFileSettingsFrame::GetParams() const
{
    QString s = fDriverStr;
    if (fSheet) {
        if (!FileEdit->text().isEmpty())
            s += QStringLiteral("FileName=") + FileEdit->text() + u';';
        if (!SheetEdit->text().isEmpty())
            s += QStringLiteral("Sheet=") + SheetEdit->text() + u';';
        if (HeaderCheck->isChecked())
            s += QStringLiteral("HasHeader=YES");
        return s;
    }
    if (!FileEdit->text().isEmpty())
        s += QStringLiteral("FileName=") + FileEdit->text();
    if (HeaderCheck->isChecked())
        s += QStringLiteral(";HasHeader=YES");
    if (TECheck->isChecked())
        s += QStringLiteral(";IsTE=YES");
    // The comma is left out as the usual case, so a string without Delim stands for it.
    if (Delim != u",") {
        QString d = Delim;
        // A bare ";" would end the setting when Param splits the string, so it travels as "§§" and
        // is turned back in SetParams.
        d.replace(u";"_qs, QStringLiteral("§§"));
        s += QStringLiteral(";Delim=") + d;
    }
    if (LineDelim != u"\r\n")
        s += QStringLiteral(";LineDelim=") + LineDelim;
    return s;
}

void TDynFileSettingsFrame::SetParams(const QString &Value)
{
    FileEdit->setText(Param(Value, "FileName"));
    HeaderCheck->setChecked(IsYes(Param(Value, "HasHeader")));
    if (fSheet) {
        SheetEdit->setText(Param(Value, "Sheet"));
        // A missing sheet becomes "1", which also happens when the user comes from a source that
        // has no sheets.
        if (SheetEdit->text().isEmpty())
            SheetEdit->setText(QStringLiteral("1"));
        return;
    }
    TECheck->setChecked(IsYes(Param(Value, "IsTE")));
    bool found = false;
    QString d = Param(Value, "Delim", &found);
    // Only a key that is present replaces the separator. An absent one leaves Delim as it stands,
    // which an empty text alone could not express.
    if (found) {
        d.replace(QStringLiteral("§§"), QStringLiteral(";"));
        Delim = d;
    }
    const QString l = Param(Value, "LineDelim", &found);
    if (found)
        LineDelim = l;
}

bool TDynFileSettingsFrame::IsEmpty() const
{
    return FileEdit->text().isEmpty();
}

QString TDynFileSettingsFrame::BadValueField() const
{
    // The CSV frame has no sheet field; its second pair is then two empty texts, which can never
    // match.
    return FirstWithSemicolon({{StripAmp(FileLbl->text()), FileEdit->text()},
                               {SheetLbl ? StripAmp(SheetLbl->text()) : QString(),
                                SheetEdit ? SheetEdit->text() : QString()}});
}

// Serves the sources that need just a database file and a query, with no server or sign-in.
TDynSQLSimpleSettingsFrame::TDynSQLSimpleSettingsFrame(QWidget *AOwner, const QString &ADriverStr)
    : TBaseDynSettingsFrame(AOwner, ADriverStr)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    DBLbl = new QLabel(this);
    DBEdit = new QLineEdit(this);
    DBEdit->setObjectName(QStringLiteral("DBEdit"));
    BrowseBtn = new QPushButton(QStringLiteral("…"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto *row = new QHBoxLayout;
    row->addWidget(DBEdit, 1);
    row->addWidget(BrowseBtn);
    form->addRow(DBLbl, row);
    QueryLbl = new QLabel(this);
    QueryMemo = new QPlainTextEdit(this);
    QueryMemo->setObjectName(QStringLiteral("QueryMemo"));
    form->addRow(QueryLbl, QueryMemo);
    connect(DBEdit, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(QueryMemo, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    // The filter depends on the whole driver string, so the comparison must keep the exact form
    // that ChooseSource builds, including the ";" at the end.
    connect(BrowseBtn, &QPushButton::clicked, this, [this] {
        BrowseInto(this, DBEdit,
                   fDriverStr == u"DriverID=SQLite;" ? TranslateStrOr(3839, "SQLite databases (*.db *.sqlite)")
                                                    : TranslateStrOr(3892, "Access databases (*.mdb *.accdb)"));
    });
    Translate();
}

void TDynSQLSimpleSettingsFrame::Translate()
{
    DBLbl->setText(TranslateStrOr(3883, "Database:"));
    QueryLbl->setText(TranslateStrOr(3889, "Query:"));
}

// The query is not part of these settings; it travels separately through GetQueryString, and
// SetParams leaves it alone.
QString TDynSQLSimpleSettingsFrame::GetParams() const
{
    QString s = fDriverStr;
    if (!DBEdit->text().isEmpty())
        s += QStringLiteral("Database=") + DBEdit->text() + u';';
    return s;
}

QString TDynSQLSimpleSettingsFrame::GetQueryString() const
{
    return QueryMemo->toPlainText();
}

void TDynSQLSimpleSettingsFrame::SetParams(const QString &Value)
{
    DBEdit->setText(Param(Value, "Database"));
}

void TDynSQLSimpleSettingsFrame::SetQueryString(const QString &Value)
{
    QueryMemo->setPlainText(Value);
}

// Empty here means "not yet usable": one missing entry of the two is enough.
bool TDynSQLSimpleSettingsFrame::IsEmpty() const
{
    return DBEdit->text().isEmpty() || QueryMemo->toPlainText().isEmpty();
}

QString TDynSQLSimpleSettingsFrame::BadValueField() const
{
    return FirstWithSemicolon({{StripAmp(DBLbl->text()), DBEdit->text()}});
}

// Serves the database servers, which need an address and a sign-in besides the query. The two
// radio buttons choose between the system's sign-in and a user name with password, and that choice
// decides which fields are enabled, written and required.
TDynSQLAdvSettingsFrame::TDynSQLAdvSettingsFrame(QWidget *AOwner, const QString &ADriverStr)
    : TBaseDynSettingsFrame(AOwner, ADriverStr)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    auto edit = [this](const char *Name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(Name));
        return e;
    };
    // Collects the labels in the order they are made: 0 to 2 for database, server and port, 3 and
    // 4 for user and password, 5 for the query. Translate and BadValueField reach them by these
    // numbers, so a label added in between shifts the ones after it.
    auto label = [this] {
        auto *l = new QLabel(this);
        fLabels << l;
        return l;
    };
    DBEdit = edit("DBEdit");
    ServerEdit = edit("ServerEdit");
    PortEdit = edit("PortEdit");
    UserEdit = edit("UserEdit");
    PwdEdit = edit("PwdEdit");
    PwdEdit->setEchoMode(QLineEdit::Password);
    form->addRow(label(), DBEdit);
    form->addRow(label(), ServerEdit);
    form->addRow(label(), PortEdit);
    OSAuthCheck = new QRadioButton(this);
    OSAuthCheck->setObjectName(QStringLiteral("OSAuthCheck"));
    SQLAuthCheck = new QRadioButton(this);
    SQLAuthCheck->setObjectName(QStringLiteral("SQLAuthCheck"));
    form->addRow(OSAuthCheck);
    form->addRow(SQLAuthCheck);
    UserLbl = label();
    PwdLbl = label();
    form->addRow(UserLbl, UserEdit);
    form->addRow(PwdLbl, PwdEdit);
    QueryMemo = new QPlainTextEdit(this);
    QueryMemo->setObjectName(QStringLiteral("QueryMemo"));
    form->addRow(label(), QueryMemo);
    TestConBtn = new QPushButton(this);
    TestConBtn->setObjectName(QStringLiteral("TestConBtn"));
    ConStateImg = new QLabel(this);
    ConStateImg->setObjectName(QStringLiteral("ConStateImg"));
    ConStateImg->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(TestConBtn);
    row->addWidget(ConStateImg);
    row->addStretch(1);
    form->addRow(row);
    SQLAuthCheck->setChecked(true);
    for (QLineEdit *e : {DBEdit, ServerEdit, UserEdit, PwdEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { FieldEdited(); });
    // The query has no part in the connection test, so editing it reports the change but keeps the
    // shown test result.
    connect(QueryMemo, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    // Both radio buttons have the same parent and exclude each other, so this one toggles
    // whichever of them is clicked and a single handler is enough.
    connect(OSAuthCheck, &QRadioButton::toggled, this, [this] { AuthChanged(); });
    connect(TestConBtn, &QPushButton::clicked, this, [this] { TestConnection(); });
    Translate();
    // The default button was checked before the handlers were connected, so the enabled states
    // have to be set once by hand.
    AuthChanged();
}

TDynSQLAdvSettingsFrame::~TDynSQLAdvSettingsFrame()
{
    // A running test is neither stopped nor waited for. Its callback holds the frame in a QPointer
    // and finds it null afterwards.
    DetachTest();
}

void TDynSQLAdvSettingsFrame::Translate()
{
    const int ids[] = {3883, 3884, 3885, 3886, 3887, 3889};
    const char *en[] = {"Database:", "Server:", "Port:", "Username:", "Password:", "Query:"};
    // The three lists run in parallel: ids, English texts and labels must keep the same order.
    QList<QLabel *> order = {fLabels[0], fLabels[1], fLabels[2], UserLbl, PwdLbl, fLabels[5]};
    for (int i = 0; i < 6; ++i)
        order[i]->setText(TranslateStrOr(ids[i], en[i]));
    OSAuthCheck->setText(TranslateStrOr(3888, "Use the system's sign-in"));
    SQLAuthCheck->setText(TranslateStrOr(3890, "Use a user name and password"));
    TestConBtn->setText(TranslateStrOr(3891, "Test connection"));
}

QString TDynSQLAdvSettingsFrame::GetParams() const
{
    QString s = fDriverStr;
    auto add = [&s](const char *Key, const QString &V) {
        if (!V.isEmpty())
            s += QLatin1String(Key) + u'=' + V + u';';
    };
    add("Database", DBEdit->text());
    add("Server", ServerEdit->text());
    add("Port", PortEdit->text());
    // A disabled field keeps its text on screen but is left out of the string. Choosing the
    // password sign-in again brings the same values back.
    if (UserEdit->isEnabled())
        add("User_Name", UserEdit->text());
    if (PwdEdit->isEnabled())
        add("Password", PwdEdit->text());
    // Stands last and without a closing ";", as nothing follows it. With the system's sign-in a
    // string may read "DriverID=MSSQL;Database=crm;Server=db1;Port=1433;OSAuthent=YES".
    if (OSAuthCheck->isEnabled() && OSAuthCheck->isChecked())
        s += QStringLiteral("OSAuthent=YES");
    return s;
}

QString TDynSQLAdvSettingsFrame::GetQueryString() const
{
    return QueryMemo->toPlainText();
}

void TDynSQLAdvSettingsFrame::SetParams(const QString &Value)
{
    DBEdit->setText(Param(Value, "Database"));
    ServerEdit->setText(Param(Value, "Server"));
    PortEdit->setText(Param(Value, "Port"));
    UserEdit->setText(Param(Value, "User_Name"));
    PwdEdit->setText(Param(Value, "Password"));
    // A string that asks for the system's sign-in gets it just where that button is enabled;
    // otherwise the password sign-in is chosen.
    if (IsYes(Param(Value, "OSAuthent")) && OSAuthCheck->isEnabled())
        OSAuthCheck->setChecked(true);
    else
        SQLAuthCheck->setChecked(true);
    // toggled is not emitted when the button already had the wanted state, so the fields are
    // brought into line explicitly.
    AuthChanged();
}

void TDynSQLAdvSettingsFrame::SetQueryString(const QString &Value)
{
    QueryMemo->setPlainText(Value);
}

// ChooseSource calls this after SetParams while the frame is still incomplete, so the server and
// port given here replace values carried over from another source. Database, user, password and
// query stay as they are.
void TDynSQLAdvSettingsFrame::FillDefaults(int Mode)
{
    DetachTest();
    OSAuthCheck->setEnabled(true);
    if (Mode == dskFirebird) {
        ServerEdit->setText(QStringLiteral("localhost"));
        PortEdit->setText(QStringLiteral("3050"));
        SQLAuthCheck->setChecked(true);
    } else if (Mode == dskMSSQL) {
        // There is no default server for this source: the field is cleared and IsEmpty stays true
        // until one is typed.
        ServerEdit->clear();
        PortEdit->setText(QStringLiteral("1433"));
        OSAuthCheck->setChecked(true);
    } else if (Mode == dskMySQL) {
        ServerEdit->setText(QStringLiteral("127.0.0.1"));
        PortEdit->setText(QStringLiteral("3306"));
        // The other button is checked first, so the one about to be disabled is not left as the
        // chosen one.
        SQLAuthCheck->setChecked(true);
        OSAuthCheck->setEnabled(false);
    }
    AuthChanged();
}

// True while anything required is missing. User name and password count just for the password
// sign-in; with the system's sign-in, database, server and query are enough. The port is not
// required.
bool TDynSQLAdvSettingsFrame::IsEmpty() const
{
    const bool serverAuth = !(OSAuthCheck->isEnabled() && OSAuthCheck->isChecked());
    return DBEdit->text().isEmpty() || ServerEdit->text().isEmpty() ||
           (serverAuth && (UserEdit->text().isEmpty() || PwdEdit->text().isEmpty())) ||
           QueryMemo->toPlainText().isEmpty();
}

QString TDynSQLAdvSettingsFrame::BadValueField() const
{
    return FirstWithSemicolon({{StripAmp(fLabels[0]->text()), DBEdit->text()},
                               {StripAmp(fLabels[1]->text()), ServerEdit->text()},
                               {StripAmp(fLabels[2]->text()), PortEdit->text()},
                               {StripAmp(UserLbl->text()), UserEdit->text()},
                               {StripAmp(PwdLbl->text()), PwdEdit->text()}});
}

void TDynSQLAdvSettingsFrame::AuthChanged()
{
    // Being checked is not enough: a disabled button does not count as chosen. GetParams, IsEmpty
    // and FieldEdited apply the same test, and the four have to agree.
    const bool os = OSAuthCheck->isEnabled() && OSAuthCheck->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(UserEdit), static_cast<QWidget *>(PwdEdit),
                       static_cast<QWidget *>(UserLbl), static_cast<QWidget *>(PwdLbl)})
        w->setEnabled(!os);
    // A different sign-in makes an earlier test result meaningless, so this is treated like an
    // edited field.
    FieldEdited();
}

// The shown result belongs to the old values, so it is removed, and a test still running is
// detached so that its late answer cannot appear beside the new ones. The button needs a database
// and, for the password sign-in, a password; it does not wait for the server, user name or query.
void TDynSQLAdvSettingsFrame::FieldEdited()
{
    ConStateImg->hide();
    fTestIcon.clear();
    DetachTest();
    const bool os = OSAuthCheck->isEnabled() && OSAuthCheck->isChecked();
    TestConBtn->setEnabled(!DBEdit->text().isEmpty() && (os || !PwdEdit->text().isEmpty()));
    Changed();
}

void TDynSQLAdvSettingsFrame::DetachTest()
{
    // A detached test frees itself when its result arrives; the frame no
    // longer hears of it.
    fTestThread = nullptr;
}

void TDynSQLAdvSettingsFrame::TestConnection()
{
    DetachTest();
    // Stays disabled until the result arrives or an edit re-enables it through FieldEdited.
    TestConBtn->setEnabled(false);
    ConStateImg->hide();
    fTestIcon.clear();
    // The thread has no parent and belongs to its own callback, which schedules the deletion. The
    // settings are passed at construction, so later edits do not reach a running test.
    auto *thread = new TSQLThread(GetParams());
    fTestThread = thread;
    // ChooseSource may delete the frame while the test runs; QPointer turns null then, where a
    // plain pointer would dangle.
    QPointer<TDynSQLAdvSettingsFrame> self(this);
    thread->OnSQLResult = [self, thread](TSQLThread &T) {
        // Result and error are copied first, before the deletion of the thread object is
        // scheduled.
        const bool ok = T.SQLResult();
        const QString error = MaskConnectionPassword(T.SQLError());
        // Freed once its own thread has returned from the call.
        QTimer::singleShot(0, qApp, [thread] { delete thread; });
        // Drops answers nobody waits for. If test A is running and a field is edited, fTestThread
        // becomes null; if B is then started, it points to B. In both cases A does not match and
        // its result is not shown.
        if (!self || self->fTestThread != thread)
            return;
        self->fTestThread = nullptr;
        self->fTestIcon = ok ? QStringLiteral("MISC_ICON_%s0") : QStringLiteral("MISC_ICON_%s1");
        self->ConStateImg->setText(ok ? QStringLiteral("✔") : QStringLiteral("✖"));
        self->ConStateImg->setToolTip(self->fTestIcon);
        self->ConStateImg->show();
        self->TestConBtn->setEnabled(true);
        if (!ok && !error.isEmpty()) {
            const QString caption = TranslateStrOr(825, "Error");
            if (self->ShowTestError)
                self->ShowTestError(caption, error);
            else
                QMessageBox::critical(self, caption, error);
        }
    };
    // Started last, so that even an immediate result finds fTestThread and the callback in place.
    thread->Start();
}

// ---------------------------------------------------------------- dialog

TDynConnectionDlg::TDynConnectionDlg(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("DynConnectionDlg"));
    setAcceptDrops(true);
    auto *main = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    SourceCombo = new QComboBox(this);
    SourceCombo->setObjectName(QStringLiteral("SourceCombo"));
    // The rows are made blank and get their texts from Translate; their number and order follow
    // kSourceNames.
    for (int i = 0; i < 7; ++i)
        SourceCombo->addItem(QString());
    auto *srcLbl = new QLabel(this);
    fLabels << srcLbl;
    DrvStateImg = new QLabel(QStringLiteral("⚠"), this);
    DrvStateImg->setObjectName(QStringLiteral("DrvStateImg"));
    DrvStateImg->hide();
    auto *srcRow = new QHBoxLayout;
    srcRow->addWidget(SourceCombo, 1);
    srcRow->addWidget(DrvStateImg);
    top->addRow(srcLbl, srcRow);
    TipLbl = new QLabel(this);
    TipLbl->setWordWrap(true);
    top->addRow(TipLbl);
    main->addLayout(top);
    ParamsPanel = new QWidget(this);
    ParamsPanel->setObjectName(QStringLiteral("ParamsPanel"));
    fPanelLayout = new QVBoxLayout(ParamsPanel);
    fPanelLayout->setContentsMargins(0, 0, 0, 0);
    main->addWidget(ParamsPanel, 1);
    auto *cols = new QGroupBox(this);
    cols->setObjectName(QStringLiteral("ColumnsGroup"));
    auto *colForm = new QFormLayout(cols);
    auto combo = [this](const char *Name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(Name));
        c->setEditable(true);
        // The column fields count towards OK as much as the frame does, so a typed or chosen name
        // triggers the same check.
        connect(c, &QComboBox::currentTextChanged, this, [this] { FrameParamsChanged(); });
        return c;
    };
    DescFieldCombo = combo("DescFieldCombo");
    TextFieldCombo = combo("TextFieldCombo");
    AtextFieldCombo = combo("AtextFieldCombo");
    HotkeyFieldCombo = combo("HotkeyFieldCombo");
    FolderFieldCombo = combo("FolderFieldCombo");
    // Stays out of the form: its value is chosen in the preview, yet it is read and written with
    // the others through FieldCombo().
    FolderFieldCombo->hide();
    // These labels take places 1 to 4 in fLabels, after the one for the source at 0; Translate
    // relies on it.
    for (QComboBox *c : {DescFieldCombo, TextFieldCombo, AtextFieldCombo, HotkeyFieldCombo}) {
        auto *l = new QLabel(this);
        fLabels << l;
        colForm->addRow(l, c);
    }
    PreviewBtn = new QPushButton(this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    colForm->addRow(PreviewBtn);
    main->addWidget(cols);
    DynCheck = new QCheckBox(this);
    DynCheck->setObjectName(QStringLiteral("DynCheck"));
    main->addWidget(DynCheck);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TDynConnectionDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TDynConnectionDlg::reject);
    connect(PreviewBtn, &QPushButton::clicked, this,
            [this] { DoPreview(false, false, SourceIndex() == dskCSV); });
    // activated is emitted for the user's choice and not for setCurrentIndex, so ChooseSource can
    // set the row itself without being called again.
    connect(SourceCombo, &QComboBox::activated, this, [this](int I) { ChooseSource(I); });
    Translate();
    // No frame exists yet, so this leaves OK and Preview disabled until a source is chosen.
    FrameParamsChanged();
    resize(520, sizeHint().height());
}

TDynConnectionDlg::~TDynConnectionDlg() = default;

void TDynConnectionDlg::Translate()
{
    setWindowTitle(TranslateStrOr(3863, "Connection settings"));
    for (int i = 0; i < 7; ++i)
        SourceCombo->setItemText(i, TranslateStrOr(3873 + i, kSourceNames[i]));
    fLabels[0]->setText(TranslateStrOr(3865, "Source:"));
    const int ids[] = {3867, 3868, 3869, 3870};
    const char *en[] = {"Description:", "Text:", "Autotext:", "Hotkey:"};
    for (int i = 0; i < 4; ++i)
        fLabels[i + 1]->setText(TranslateStrOr(ids[i], en[i]));
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("ColumnsGroup")))
        g->setTitle(TranslateStrOr(3866, "Columns"));
    PreviewBtn->setText(TranslateStrOr(3864, "Preview"));
    DynCheck->setText(TranslateStrOr(3842, "Keep the folder linked to the source"));
    OKBtn->setText(TranslateStrOr(813, "&OK"));
    CancelBtn->setText(TranslateStrOr(814, "&Cancel"));
    DrvStateImg->setToolTip(TranslateStrOr(3854, "The driver of this source is not installed."));
    if (fSource >= 0)
        TipLbl->setText(SourceTip(fSource));
    if (fFrame)
        fFrame->Translate();
}

// The order must match kFieldKeys, since the column map pairs the two by index. There is no range
// check: i has to be 0 to 4.
QComboBox *TDynConnectionDlg::FieldCombo(int i) const
{
    QComboBox *const all[] = {DescFieldCombo, TextFieldCombo, AtextFieldCombo, HotkeyFieldCombo, FolderFieldCombo};
    return all[i];
}

int TDynConnectionDlg::SourceIndex() const
{
    return fSource;
}

bool TDynConnectionDlg::IsFile() const
{
    // The two file sources, Excel (0) and CSV (1), come first in the source order.
    return fSource >= 0 && fSource < 2;
}

void TDynConnectionDlg::ChooseSource(int Index)
{
    if (Index < 0 || Index > 6)
        return;
    QString params, query;
    // The texts must be read before the frame goes. Choosing the current source again takes the
    // same path: the frame is rebuilt from its own texts.
    if (fFrame) {
        params = fFrame->GetParams();
        query = fFrame->GetQueryString();
        delete fFrame;
        fFrame = nullptr;
    }
    fSource = Index;
    SourceCombo->setCurrentIndex(Index);
    const QString driverStr = QStringLiteral("DriverID=") + DynSourceDriverID(Index) + u';';
    if (Index == dskExcel || Index == dskCSV)
        fFrame = new TDynFileSettingsFrame(ParamsPanel, driverStr, Index == dskExcel);
    else if (Index == dskMSAccess || Index == dskSQLite)
        fFrame = new TDynSQLSimpleSettingsFrame(ParamsPanel, driverStr);
    else
        fFrame = new TDynSQLAdvSettingsFrame(ParamsPanel, driverStr);
    fFrame->setObjectName(QStringLiteral("SourceFrame"));
    fPanelLayout->addWidget(fFrame);
    // A child added to a parent that is already visible does not appear by itself.
    fFrame->show();
    // Set before the values go in, so the buttons may be updated several times on the way; the
    // call after the driver check settles their final state.
    fFrame->OnChange = [this] { FrameParamsChanged(); };
    TipLbl->setText(SourceTip(Index));
    // Values under a common key survive the change of source.
    fFrame->SetParams(params);
    fFrame->SetQueryString(query);
    // Defaults go in while something required is missing; a complete set of carried values is left
    // untouched.
    if (fFrame->IsEmpty())
        fFrame->FillDefaults(Index);
    QString ext;
    // For MS Access the driver check also gets the file's extension.
    // "DriverID=MSAcc;Database=C:/x/a.accdb;" loses its last ";" and yields ".accdb"; without a
    // database there is no suffix, and the lone "." is cleared.
    if (Index == dskMSAccess) {
        QString s = fFrame->GetParams();
        if (s.endsWith(u';'))
            s.chop(1);
        ext = QStringLiteral(".") + QFileInfo(s).suffix();
        if (ext == u".")
            ext.clear();
    }
    fDriverExists = IsSQLDriverAvailable(DynSourceDriverID(Index), ext);
    DrvStateImg->setVisible(!fDriverExists);
    FrameParamsChanged();
    // The height follows the source's frame; only the width is the user's.
    ParamsPanel->setMinimumHeight(fFrame->sizeHint().height());
    // The layout has to be recalculated first, or the size hint could still describe the previous
    // frame. Equal minimum and maximum then fix the height.
    layout()->activate();
    const int h = sizeHint().height();
    setMinimumHeight(h);
    setMaximumHeight(h);
    resize(width(), h);
}

QString TDynConnectionDlg::ConnectionString() const
{
    return fFrame ? fFrame->GetParams() : QString();
}

// Picks the source by its driver ID, ignoring case; an unknown or missing ID ends at 0, Excel.
void TDynConnectionDlg::SetConnectionString(const QString &Value)
{
    int index = 0;
    const QString id = Param(Value, "DriverID");
    for (int i = 0; i < 7; ++i) {
        if (id.compare(QLatin1String(kDriverIDs[i]), Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    ChooseSource(index);
    // ChooseSource has filled the new frame with carried values or defaults. Setting Value
    // afterwards makes it win, and it also blanks text fields that it does not mention, such as a
    // default port.
    if (fFrame)
        fFrame->SetParams(Value);
    FrameParamsChanged();
}

QString TDynConnectionDlg::QueryString() const
{
    return fFrame ? fFrame->GetQueryString() : QString();
}

void TDynConnectionDlg::SetQueryString(const QString &Value)
{
    if (fFrame)
        fFrame->SetQueryString(Value);
}

// Joins the filled columns, for example "Description=Name|Text=Body". Blank fields are left out,
// so an empty result means that no column is chosen, which FrameParamsChanged and DoPreview rely
// on.
QString TDynConnectionDlg::FieldMap() const
{
    QStringList items;
    for (int i = 0; i < 5; ++i) {
        const QString t = FieldCombo(i)->currentText();
        if (!t.isEmpty())
            items << QLatin1String(kFieldKeys[i]) + u'=' + t;
    }
    return items.join(u'|');
}

void TDynConnectionDlg::SetFieldMap(const QString &Value)
{
    // Fields the map does not name must end up blank, so all of them are cleared before it is
    // read.
    for (int i = 0; i < 5; ++i)
        FieldCombo(i)->setCurrentText(QString());
    for (const QString &part : Value.split(u'|')) {
        const qsizetype eq = part.indexOf(u'=');
        // Skips pieces without "=" or without a name before it. An unknown name changes nothing,
        // and if a name occurs twice the later value stays.
        if (eq < 1)
            continue;
        const QString key = part.left(eq);
        for (int i = 0; i < 5; ++i) {
            if (key == QLatin1String(kFieldKeys[i])) {
                FieldCombo(i)->setCurrentText(part.mid(eq + 1));
                break;
            }
        }
    }
    FrameParamsChanged();
}

void TDynConnectionDlg::FrameParamsChanged()
{
    const bool filled = fFrame && !fFrame->IsEmpty();
    // OK needs an available driver, a complete frame and at least one column. Preview asks for the
    // frame alone, since it is also the place where columns are first chosen and where a load
    // error is shown.
    OKBtn->setEnabled(fDriverExists && filled && !FieldMap().isEmpty());
    PreviewBtn->setEnabled(filled);
}

void TDynConnectionDlg::accept()
{
    // A value with ";" would start another setting: refused before it is
    // written anywhere.
    if (fFrame) {
        const QString bad = fFrame->BadValueField();
        if (!bad.isEmpty()) {
            const QString text = TranslateStrOr(5850, "The field \"%s\" may not contain \";\".")
                                     .replace(QStringLiteral("%s"), bad);
            if (ShowRefusal)
                ShowRefusal(text);
            else
                QMessageBox::warning(this, windowTitle(), text);
            return;
        }
    }
    // accept() can be called without a click on the button, so the conditions behind its enabled
    // state are checked here too.
    if (!OKBtn->isEnabled())
        return;
    QDialog::accept();
}

// Loads the source with the current settings and lets the user assign columns beside the rows.
// True means the preview was accepted and the dialog now has all it needs for OK; a false result
// can therefore also follow an accepted preview.
bool TDynConnectionDlg::DoPreview(bool ShowDynCheck, bool ShowTeCheck, bool ShowDelim)
{
    if (!fFrame || fFrame->BadValueField().size())
        return false;
    // A temporary folder without owners, so the folder being edited is not touched. It has to
    // outlive the preview dialog, because its column headers are read again after the dialog
    // closes.
    TQozDynamicFolder folder(nullptr, nullptr, nullptr, QString(), QString());
    auto *csv = dynamic_cast<TDynFileSettingsFrame *>(fFrame);
    if (ShowDelim && csv) {
        csv->Delim = folder.Delim();
        csv->LineDelim = folder.LineDelim();
    }
    folder.SetConnectionString(ConnectionString());
    folder.SetQueryString(QueryString());
    folder.SetFieldDefinitions(FieldMap());
    const int r = folder.Refresh(false, false, true, nullptr);

    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("DynPreviewDlg"));
    dlg.setWindowTitle(TranslateStrOr(3573, "Preview"));
    auto *lay = new QVBoxLayout(&dlg);
    // A failed load still opens the dialog: the error stands above the grid, which takes whatever
    // size the folder reports.
    if (r != dfLoaded) {
        auto *err = new QLabel(folder.LastLoadError(), &dlg);
        err->setObjectName(QStringLiteral("PreviewError"));
        err->setWordWrap(true);
        lay->addWidget(err);
    }
    auto *grid = new QTableWidget(folder.PreviewRowCount(), folder.PreviewColCount(), &dlg);
    grid->setObjectName(QStringLiteral("PreviewGrid"));
    grid->setHorizontalHeaderLabels(folder.GetColumnHeaders());
    for (int row = 0; row < folder.PreviewRowCount(); ++row)
        for (int col = 0; col < folder.PreviewColCount(); ++col)
            grid->setItem(row, col, new QTableWidgetItem(folder.GetPreviewData(row, col)));
    lay->addWidget(grid);
    // The columns of the phrase fields, by the preview's column ids; a new
    // source starts with the first column as description and the second
    // as text.
    auto *map = new QFormLayout;
    // The last one, the column of a subfolder path, is chosen only here.
    QComboBox *choices[5] = {};
    const QStringList ids = folder.GetColumnHeaders();
    const int ids1[] = {3867, 3868, 3869, 3870, 6600};
    const char *en[] = {"Description:", "Text:", "Autotext:", "Hotkey:", "Subfolder:"};
    // Read before the loop: with no column assigned yet, headers "Name", "Body" and "Key"
    // preselect Name as description and Body as text and leave the rest blank. With a single
    // header just the description is filled.
    const bool fresh = FieldMap().isEmpty();
    for (int i = 0; i < 5; ++i) {
        choices[i] = new QComboBox(&dlg);
        choices[i]->setObjectName(QStringLiteral("PreviewField%1").arg(i));
        choices[i]->addItem(QString());
        choices[i]->addItems(ids);
        QString want = FieldCombo(i)->currentText();
        if (fresh && i < 2 && i < ids.size())
            want = ids[i];
        // The search ignores case. A name the source does not offer falls back to the blank entry
        // at 0, and accepting the preview then clears that column field.
        const int at = want.isEmpty() ? 0 : choices[i]->findText(want, Qt::MatchFixedString);
        choices[i]->setCurrentIndex(at < 0 ? 0 : at);
        map->addRow(TranslateStrOr(ids1[i], en[i]), choices[i]);
    }
    lay->addLayout(map);
    QCheckBox *dyn = nullptr, *te = nullptr;
    if (ShowDynCheck) {
        dyn = new QCheckBox(DynCheck->text(), &dlg);
        dyn->setChecked(DynCheck->isChecked());
        lay->addWidget(dyn);
    }
    if (ShowTeCheck && csv) {
        te = new QCheckBox(csv->TECheck->text(), &dlg);
        te->setChecked(csv->TECheck->isChecked());
        lay->addWidget(te);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    lay->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    dlg.resize(640, 360);
    const int result = RunPreview ? RunPreview(&dlg) : RunModal(dlg);
    if (result != QDialog::Accepted)
        return false;
    // Reached on OK alone; cancelling leaves the column fields as they were.
    for (int i = 0; i < 5; ++i)
        FieldCombo(i)->setCurrentText(choices[i]->currentText());
    // The column ids become the choices of the column fields.
    for (int i = 0; i < 5; ++i) {
        QComboBox *c = FieldCombo(i);
        // clear() also wipes the typed text, and filling an empty combo box selects its first
        // entry. The text is therefore saved first and restored last; otherwise a blank field
        // would turn into the first column.
        const QString keep = c->currentText();
        c->clear();
        c->addItems(folder.GetColumnHeaders());
        c->setCurrentText(keep);
    }
    if (dyn)
        DynCheck->setChecked(dyn->isChecked());
    // te exists just when csv does, so csv needs no check of its own here.
    if (te)
        csv->TECheck->setChecked(te->isChecked());
    FrameParamsChanged();
    return OKBtn->isEnabled();
}

void TDynConnectionDlg::DropFile(const QString &Path)
{
    const QString ext = QFileInfo(Path).suffix().toLower();
    int want = -1;
    if (ext == u"xls" || ext == u"xlsx")
        want = dskExcel;
    else if (ext == u"csv" || ext == u"txt")
        want = dskCSV;
    // Files with another extension are ignored and the current source stays.
    if (want < 0)
        return;
    // The frame is rebuilt just for a different source, so dropping a second file of the same kind
    // keeps the other settings.
    if (want != fSource)
        ChooseSource(want);
    if (auto *f = dynamic_cast<TDynFileSettingsFrame *>(fFrame))
        f->FileEdit->setText(Path);
}

void TDynConnectionDlg::dragEnterEvent(QDragEnterEvent *E)
{
    const QList<QUrl> urls = E->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first of several dragged files counts, as in dropEvent. The extensions must match
    // those in DropFile, or an accepted drop would have no effect.
    const QString ext = QFileInfo(urls.first().toLocalFile()).suffix().toLower();
    if (ext == u"xls" || ext == u"xlsx" || ext == u"csv" || ext == u"txt") {
        // The dialog takes down the path and does not copy or move the file, so the drag is
        // answered as a link.
        E->setDropAction(Qt::LinkAction);
        E->accept();
    }
}

void TDynConnectionDlg::dropEvent(QDropEvent *E)
{
    const QList<QUrl> urls = E->mimeData()->urls();
    // A web address has no local path to put into the file field, so it is passed over.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        DropFile(urls.first().toLocalFile());
}

} // namespace bvx
