// The connection-path dialog and the SQL Server instance search.

#include "database/sql_path_dialog.h"

#include "database/any_db_data.h"
#include "foundation/sql_text.h"
#include "foundation/system_files.h"
#include "foundation/web_links.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bvx {

namespace {

QMutex gLock;
TTranslateHook gTranslate;
QString gBrowserAddress = QStringLiteral("255.255.255.255");
quint16 gBrowserPort = 1434;
int gListenMs = 3000;
std::function<std::unique_ptr<INetworkSearch>()> gNetSearch;
QString gTroubleLink;
std::atomic<bool> gTestRunning{false};

constexpr int kMaxNameLength = 255;

// Text numbers of the dialog.
constexpr int txHostFB = 2435, txHostMS = 2437, txKindPath = 3549, txAliasFB = 2438, txAliasMS = 2427,
              txPathPlaceholder = 2439;

void Post(QObject *target, std::function<void()> f)
{
    QMetaObject::invokeMethod(target ? target : QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

} // namespace

void SetDBTranslateHook(TTranslateHook Hook)
{
    QMutexLocker l(&gLock);
    gTranslate = std::move(Hook);
}

QString DBText(int Id, const QString &Fallback)
{
    TTranslateHook h;
    {
        QMutexLocker l(&gLock);
        h = gTranslate;
    }
    const QString t = h ? h(Id) : QString();
    return t.isEmpty() ? Fallback : t;
}

void SetSQLBrowserTarget(const QString &Address, quint16 Port)
{
    QMutexLocker l(&gLock);
    gBrowserAddress = Address;
    gBrowserPort = Port;
}

void SetSQLBrowserListenTime(int Ms)
{
    QMutexLocker l(&gLock);
    gListenMs = Ms;
}

void SetNetworkSearchFactory(std::function<std::unique_ptr<INetworkSearch>()> Factory)
{
    QMutexLocker l(&gLock);
    gNetSearch = std::move(Factory);
}

QStringList ParseSQLBrowserReply(const QByteArray &Reply)
{
    // 0x05, 16-bit little-endian length, then "Key;Value;…;;" per instance.
    QStringList names;
    if (Reply.size() < 3 || quint8(Reply.at(0)) != 0x05)
        return names;
    const int len = quint8(Reply.at(1)) | (quint8(Reply.at(2)) << 8);
    const QString text = QString::fromLatin1(Reply.mid(3, qMin<qsizetype>(len, Reply.size() - 3)));
    for (const QString &record : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList f = record.split(QLatin1Char(';'));
        QString host, instance;
        for (int i = 0; i + 1 < f.size(); i += 2) {
            if (f.at(i).compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
                host = f.at(i + 1);
            else if (f.at(i).compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                instance = f.at(i + 1);
        }
        if (host.isEmpty() || instance.isEmpty())
            continue;
        const QString name = host + QLatin1Char('\\') + instance;
        if (name.size() <= kMaxNameLength && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

// ---- server search ----

TSQLSearchThread::~TSQLSearchThread()
{
    Detach();
    WaitFor();
}

void TSQLSearchThread::Detach()
{
    *fAttached = false;
    Terminate();
}

void TSQLSearchThread::Execute()
{
    QString address;
    quint16 port;
    int listen;
    {
        QMutexLocker l(&gLock);
        address = gBrowserAddress;
        port = gBrowserPort;
        listen = gListenMs;
    }
    const auto attached = fAttached;
    auto report = [this, attached](std::function<void()> f) {
        Post(nullptr, [attached, f = std::move(f)] {
            if (attached->load())
                f();
        });
    };
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s >= 0) {
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (::inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) == 1) {
            const char request = 0x02;
            ::sendto(s, &request, 1, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(listen);
            QStringList seen;
            while (!Terminated() && std::chrono::steady_clock::now() < end) {
                pollfd p{s, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                QByteArray buf(65536, Qt::Uninitialized);
                const ssize_t n = ::recv(s, buf.data(), size_t(buf.size()), 0);
                if (n <= 0)
                    continue;
                buf.truncate(n);
                for (const QString &name : ParseSQLBrowserReply(buf)) {
                    if (Terminated())
                        break;
                    if (seen.contains(name, Qt::CaseInsensitive))
                        continue;
                    seen << name;
                    FoundName = name;
                    TAnyDBData db;
                    if (db.CheckMSServerConnection(name) && !Terminated()) {
                        const TSQLFoundEvent found = OnComputerFound;
                        if (found)
                            report([found, name] { found(name); });
                    }
                }
            }
        }
        ::close(s);
    }
    const std::function<void()> done = OnTerminate;
    if (done)
        report(done);
}

// ---- host combo ----

void THostCombo::showPopup()
{
    fDropped = true;
    QComboBox::showPopup();
}

void THostCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (fDropped) {
        fDropped = false;
        emit CloseUp();
    }
}

// ---- dialog ----

void TSQLPathDlg::SetTroubleshootLink(const QString &Url)
{
    QMutexLocker l(&gLock);
    gTroubleLink = Url;
}

QString TSQLPathDlg::TroubleshootLink()
{
    QMutexLocker l(&gLock);
    return gTroubleLink;
}

bool TSQLPathDlg::TestRunning()
{
    return gTestRunning.load();
}

TSQLPathDlg::TSQLPathDlg(QWidget *AParent) : TModalForm(AParent)
{
    const double scale = logicalDpiX() / 96.0;
    auto px = [scale](int v) { return int(v * scale + 0.5); };
    resize(px(419), px(237));
    DriverLbl = new QLabel(DBText(2443, QStringLiteral("Driver:")), this);
    DriverCombo = new QComboBox(this);
    DriverCombo->addItems({QStringLiteral("Firebird"), QStringLiteral("MS SQL")});
    DriverCombo->setToolTip(DBText(2428, QString()));
    OSAuthRadio = new QRadioButton(DBText(2444, QStringLiteral("OS authetification")), this);
    SQLAuthRadio = new QRadioButton(DBText(2456, QStringLiteral("SQL Authetification")), this);
    OSAuthRadio->setChecked(true);
    PromtLbl = new QLabel(this);
    PromtLbl->setWordWrap(true);
    TroubleLbl = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QStringLiteral("Tipps!")), this);
    TroubleLbl->setCursor(Qt::PointingHandCursor);
    TroubleLbl->hide();
    HostCombo = new THostCombo(this);
    HostCombo->setEditable(true);
    AnimImg = new QProgressBar(this);
    AnimImg->setRange(0, 0);
    AnimImg->setTextVisible(false);
    AnimImg->setFixedSize(px(16), px(16));
    AnimImg->hide();
    PathCombo = new QComboBox(this);
    PathCombo->addItems({DBText(txKindPath, QStringLiteral("Path")), DBText(txAliasMS, QStringLiteral("Database"))});
    PathEdit = new QLineEdit(this);
    LoadConfigBtn = new QPushButton(DBText(2455, QStringLiteral("Load configuration file")), this);
    LoadConfigBtn->hide();
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(px(8));
    grid->addWidget(DriverLbl, 0, 0);
    grid->addWidget(DriverCombo, 0, 1, 1, 2);
    grid->addWidget(OSAuthRadio, 1, 0, 1, 3);
    grid->addWidget(SQLAuthRadio, 2, 0, 1, 3);
    grid->addWidget(PromtLbl, 3, 0, 1, 3);
    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(HostCombo, 1);
    hostRow->addWidget(AnimImg);
    grid->addLayout(hostRow, 4, 0, 1, 3);
    grid->addWidget(TroubleLbl, 5, 2, Qt::AlignRight);
    grid->addWidget(PathCombo, 6, 0);
    grid->addWidget(PathEdit, 6, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LoadConfigBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(px(30) - px(8));
    top->addLayout(buttons);

    SetShowDriverSelection(false);
    DriverCombo->setCurrentIndex(1);
    PathCombo->setCurrentIndex(0);

    connect(DriverCombo, qOverload<int>(&QComboBox::activated), this, [this] { DriverComboChange(true); });
    connect(HostCombo, &QComboBox::editTextChanged, this, [this] { HostComboChange(HostCombo); });
    connect(PathCombo, qOverload<int>(&QComboBox::activated), this, [this] { HostComboChange(PathCombo); });
    connect(PathEdit, &QLineEdit::textChanged, this, [this] { HostComboChange(PathEdit); });
    connect(OSAuthRadio, &QRadioButton::toggled, this, [this] { CheckInput(); });
    connect(HostCombo, &THostCombo::CloseUp, this, [this] { HostComboCloseUp(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(LoadConfigBtn, &QPushButton::clicked, this, [this] { LoadConfigBtnClick(); });
    connect(TroubleLbl, &QLabel::linkActivated, this, [this] { TroubleLblClick(); });
    HostCombo->lineEdit()->installEventFilter(this);
    PathEdit->installEventFilter(this);
    CheckInput();
}

TSQLPathDlg::~TSQLPathDlg()
{
    fAwaitingTest = false;
    StopServerSearch();
    StopComputerSearch();
}

void TSQLPathDlg::SetPrompt(const QString &Text)
{
    PromtLbl->setText(Text);
}

void TSQLPathDlg::SetShowDriverSelection(bool Value)
{
    fShowDriverSelection = Value;
    DriverLbl->setVisible(Value);
    DriverCombo->setVisible(Value);
}

void TSQLPathDlg::SetOnSelectFileClick(std::function<void()> Value)
{
    fOnSelectFileClick = std::move(Value);
    LoadConfigBtn->setVisible(bool(fOnSelectFileClick));
}

bool TSQLPathDlg::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == PathEdit)
            PathEditEnter();
        else
            HostComboEnter();
    } else if (e->type() == QEvent::FocusOut && o == HostCombo->lineEdit()) {
        HostComboExit();
    }
    return TModalForm::eventFilter(o, e);
}

void TSQLPathDlg::showEvent(QShowEvent *e)
{
    TModalForm::showEvent(e);
    if (!fShown) {
        fShown = true;
        FormShow();
    }
}

void TSQLPathDlg::FormShow()
{
    if (DriverCombo->count() < 3)
        DriverCombo->addItem(QStringLiteral("SQLite"));
    HostComboChange(PathCombo);
    DriverComboChange(false);
    LoadConfigBtn->setVisible(bool(fOnSelectFileClick));
}

void TSQLPathDlg::closeEvent(QCloseEvent *e)
{
    fAwaitingTest = false;
    TModalForm::closeEvent(e);
}

void TSQLPathDlg::SetTextColour(QWidget *W, bool Red)
{
    QPalette p = W->palette();
    p.setColor(QPalette::Text, Red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    W->setPalette(p);
}

void TSQLPathDlg::HostComboEnter()
{
    SetTextColour(HostCombo->lineEdit(), false);
}

void TSQLPathDlg::PathEditEnter()
{
    SetTextColour(PathEdit, false);
}

void TSQLPathDlg::HostComboExit()
{
    // An empty host shows the driver's placeholder (Qt draws it grey).
    SetTextColour(HostCombo->lineEdit(), false);
}

void TSQLPathDlg::SetPathKind(int Index)
{
    PathCombo->setCurrentIndex(Index);
    HostComboChange(PathCombo);
}

void TSQLPathDlg::DriverComboChange(bool ByUser)
{
    const int d = Driver();
    const QString host = HostCombo->currentText();
    if (d == dtFirebird) {
        StopServerSearch();
        StartComputerSearch();
        HostCombo->clear();
        HostCombo->addItem(QStringLiteral("localhost"));
        HostCombo->setEditText(host);
        HostCombo->lineEdit()->setPlaceholderText(DBText(txHostFB, QStringLiteral("Server name or address")));
        if (ByUser)
            SQLAuthRadio->setChecked(true);
    } else if (d == dtMSSQL) {
        StopComputerSearch();
        StartServerSearch();
        HostCombo->clear();
        HostCombo->setEditText(host);
        HostCombo->lineEdit()->setPlaceholderText(DBText(txHostMS, QStringLiteral("Server\\Instance")));
        if (ByUser)
            OSAuthRadio->setChecked(true);
    } else if (d == dtSQLite) {
        HostCombo->setEditText(QString());
        HostCombo->lineEdit()->setPlaceholderText(QString());
    }
    HostCombo->setEnabled(d != dtSQLite);
    PathCombo->setItemText(0, DBText(txKindPath, QStringLiteral("Path")));
    if (d == dtFirebird) {
        PathCombo->setItemText(1, DBText(txAliasFB, QStringLiteral("Alias")));
        if (!InputValid())
            SetPathKind(0);
        PathCombo->setEnabled(true);
    } else if (d == dtMSSQL) {
        PathCombo->setItemText(1, DBText(txAliasMS, QStringLiteral("Database")));
        SetPathKind(1);
        PathCombo->setEnabled(false);
    } else {
        SetPathKind(0);
        PathCombo->setEnabled(false);
    }
    SetTextColour(HostCombo->lineEdit(), false);
    CheckInput();
}

void TSQLPathDlg::HostComboChange(QObject *Sender)
{
    if (Sender == PathCombo) {
        const QString text = PathEdit->text();
        const bool own = !text.trimmed().isEmpty() && text != fDefAlias;
        if (own) {
            if (Driver() == dtMSSQL && text.indexOf(QLatin1Char(':')) == 1)
                PathEdit->setText(ExtractFileBaseName(text));
        } else if (IsAlias() && !fDefAlias.isEmpty()) {
            PathEdit->setText(fDefAlias);
        } else {
            PathEdit->clear();
        }
        const int kind = PathCombo->currentIndex() < 0 ? 0 : PathCombo->currentIndex();
        PathEdit->setPlaceholderText(DBText(txPathPlaceholder + kind, kind == 0 ? QStringLiteral("Full path")
                                                                                : QStringLiteral("Alias")));
        PathEdit->setFocus();
    }
    CheckInput();
}

bool TSQLPathDlg::InputValid() const
{
    const int d = Driver();
    if (d < 0)
        return false;
    if ((d == dtFirebird || d == dtMSSQL) && HostCombo->currentText().trimmed().isEmpty())
        return false;
    const QString path = PathEdit->text().trimmed();
    if (path.isEmpty())
        return false;
    if (!IsAlias())
        return IsFullPath(path);
    return !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/'));
}

void TSQLPathDlg::CheckInput()
{
    if (!fAwaitingTest)
        OKBtn->setEnabled(InputValid());
}

QString TSQLPathDlg::SelectedPath() const
{
    const QString host = HostCombo->currentText().trimmed();
    QString hostPart;
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0
        && host != QLatin1String("127.0.0.1"))
        hostPart = host + QLatin1Char(':');
    QString path = PathEdit->text();
    if (IsAlias()) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            path.truncate(dot);
    }
    return QString(OSAuthRadio->isChecked() ? QLatin1Char('1') : QLatin1Char('0')) + QString::number(Driver())
        + QLatin1Char('|') + hostPart + path;
}

void TSQLPathDlg::SetSelectedPath(const QString &Value)
{
    if (Value.isEmpty())
        return;
    QString path = Value;
    const qsizetype bar = Value.indexOf(QLatin1Char('|'));
    if (bar >= 1) {
        const QString prefix = Value.left(bar);
        path = Value.mid(bar + 1);
        (prefix.at(0) == QLatin1Char('0') ? SQLAuthRadio : OSAuthRadio)->setChecked(true);
        bool ok = false;
        const int d = prefix.mid(1).toInt(&ok);
        const int driver = ok ? d : 0;
        if (driver == dtSQLite && DriverCombo->count() < 3)
            DriverCombo->addItem(QStringLiteral("SQLite"));
        if (driver >= 0 && driver < DriverCombo->count())
            DriverCombo->setCurrentIndex(driver);
        DriverComboChange(false);
    }
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (Driver() == dtMSSQL) {
        QString db = path;
        if (colon >= 2) {
            HostCombo->setEditText(path.left(colon));
            db = path.mid(colon + 1);
        }
        PathCombo->setCurrentIndex(1);
        PathEdit->setText(ExtractFileBaseName(db));
    } else {
        PathCombo->setEnabled(true);
        QString rest = path;
        if (colon < 0 || colon == 1) {
            HostCombo->setEditText(QStringLiteral("localhost"));
        } else {
            HostCombo->setEditText(path.left(colon));
            rest = path.mid(colon + 1);
        }
        PathCombo->setCurrentIndex(rest.contains(QLatin1Char('\\')) || rest.contains(QLatin1Char('/')) ? 0 : 1);
        PathEdit->setText(rest);
        if (Driver() == dtSQLite)
            PathCombo->setEnabled(false);
    }
    CheckInput();
}

void TSQLPathDlg::Busy(bool On)
{
    AnimImg->setVisible(On);
}

void TSQLPathDlg::OKBtnClick()
{
    if (gTestRunning.exchange(true))
        return;
    OKBtn->setEnabled(false);
    Busy(true);
    fAwaitingTest = true;
    const int d = Driver();
    const QString host = HostCombo->currentText().trimmed();
    const QString path = PathEdit->text().trimmed();
    // A local file has no host.
    const QString target = d == dtSQLite || host.isEmpty() ? path : host + QLatin1Char(':') + path;
    const bool os = OSAuthRadio->isChecked();
    QPointer<TSQLPathDlg> self(this);
    std::thread([self, target, os, d] {
        bool ok = false;
        {
            TAnyDBData db;
            ok = db.CheckDatabaseConnection(target, QString(), os, d);
        }
        Post(nullptr, [self, ok] {
            if (!self)
                return;
            if (self->fAwaitingTest) {
                self->fAwaitingTest = false;
                if (ok) {
                    self->accept();
                } else {
                    self->SetTextColour(self->HostCombo->lineEdit(), true);
                    self->SetTextColour(self->PathEdit, true);
                    if (!TroubleshootLink().isEmpty())
                        self->TroubleLbl->show();
                }
            }
            self->OKBtn->setEnabled(self->InputValid());
            self->Busy(false);
        });
        gTestRunning = false;
    }).detach();
}

void TSQLPathDlg::LoadConfigBtnClick()
{
    if (fOnSelectFileClick)
        fOnSelectFileClick();
}

void TSQLPathDlg::TroubleLblClick()
{
    const QString link = TroubleshootLink();
    if (!link.isEmpty())
        QDesktopServices::openUrl(QUrl(link));
}

void TSQLPathDlg::HostComboCloseUp()
{
    for (const QString &n : std::as_const(TempList))
        if (HostCombo->findText(n) < 0)
            HostCombo->addItem(n);
    TempList.clear();
}

void TSQLPathDlg::NameFound(const QString &Name, bool IsServer)
{
    const QString name = IsServer ? Name : Name.mid(2);
    if (name.isEmpty())
        return;
    if (HostCombo->Dropped()) {
        if (!TempList.contains(name))
            TempList << name;
        return;
    }
    const QString before = HostCombo->currentText();
    if (HostCombo->findText(name) < 0)
        HostCombo->addItem(name);
    HostCombo->setCurrentIndex(0);
    HostComboChange(PathCombo);
    if (IsServer && !before.isEmpty())
        HostCombo->setEditText(before);
    CheckInput();
}

void TSQLPathDlg::StopServerSearch()
{
    if (!SQLSearchThread)
        return;
    SQLSearchThread->Detach();
    // The search ends by itself; its object goes when it has.
    std::thread([t = std::move(SQLSearchThread)]() mutable { t.reset(); }).detach();
}

void TSQLPathDlg::StopComputerSearch()
{
    if (!NetSearchThread)
        return;
    NetSearchThread->Stop();
    NetSearchThread.reset();
}

void TSQLPathDlg::StartServerSearch()
{
    if (SQLSearchThread)
        return;
    Busy(true);
    TempList.clear();
    SQLSearchThread = std::make_unique<TSQLSearchThread>();
    QPointer<TSQLPathDlg> self(this);
    SQLSearchThread->OnComputerFound = [self](const QString &n) {
        if (self)
            self->NameFound(n, true);
    };
    SQLSearchThread->OnTerminate = [self] {
        if (self)
            self->Busy(false);
    };
    SQLSearchThread->Start();
}

void TSQLPathDlg::StartComputerSearch()
{
    if (NetSearchThread)
        return;
    std::function<std::unique_ptr<INetworkSearch>()> factory;
    {
        QMutexLocker l(&gLock);
        factory = gNetSearch;
    }
    if (!factory)
        return;
    NetSearchThread = factory();
    if (!NetSearchThread)
        return;
    Busy(true);
    TempList.clear();
    QPointer<TSQLPathDlg> self(this);
    NetSearchThread->Start(
        [self](const QString &n) {
            if (self)
                self->NameFound(n, false);
        },
        [self] {
            if (self)
                self->Busy(false);
        });
}

QString ShowSQLPathDlg(const QString &Caption, const QString &Prompt, const QString &Path,
                       std::function<void()> OnSelectFile, const QString &DefAlias, int LangID)
{
    TSQLPathDlg dlg;
    dlg.setWindowTitle(Caption);
    dlg.SetPrompt(Prompt);
    TSQLPathDlg::SetTroubleshootLink(GetSQLTroubleshootURL(LangID));
    dlg.DriverCombo->setCurrentIndex(dtMSSQL);
    dlg.PathCombo->setCurrentIndex(0);
    if (OnSelectFile)
        dlg.SetOnSelectFileClick(std::move(OnSelectFile));
    dlg.SetDefAlias(DefAlias);
    dlg.SetSelectedPath(Path);
    if (dlg.exec() == QDialog::Accepted)
        return dlg.SelectedPath();
    return {};
}

} // namespace bvx
