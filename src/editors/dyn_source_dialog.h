#pragma once
// The source dialog of a data-fed folder: the source kind, its parameters in
// a frame of the kind (spreadsheet, delimited text, database file, database
// server), the columns that feed the phrase fields, a preview and the test
// of a server connection. It produces the folder's three texts: the
// connection string, the query and the column map.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace bvx
{

class TSQLThread;

// The seven sources, in the order of the source choice.
enum TDynSourceKind : int {
    dskExcel = 0,
    dskCSV = 1,
    dskFirebird = 2,
    dskMSSQL = 3,
    dskMSAccess = 4,
    dskMySQL = 5,
    dskSQLite = 6,
};
// "MSExcel", "CSV", "FB", "MSSQL", "MSAcc", "MySQL", "SQLite".
QString DynSourceDriverID(int Kind);

class TBaseDynSettingsFrame : public QWidget
{
    Q_OBJECT
public:
    TBaseDynSettingsFrame(QWidget *AOwner, const QString &ADriverStr);

    const QString &DriverStr() const { return fDriverStr; }
    virtual QString GetParams() const { return fDriverStr; }
    virtual QString GetQueryString() const { return {}; }
    virtual void SetParams(const QString &) {}
    virtual void SetQueryString(const QString &) {}
    virtual void FillDefaults(int Mode) = 0;
    virtual bool IsEmpty() const { return true; }
    virtual void Translate() {}
    // The first parameter field whose text holds ";" (it would start another
    // setting), by its label; empty when none does.
    virtual QString BadValueField() const { return {}; }

    std::function<void()> OnChange;

protected:
    void Changed();
    QString fDriverStr;
};

class TDynFileSettingsFrame : public TBaseDynSettingsFrame
{
    Q_OBJECT
public:
    TDynFileSettingsFrame(QWidget *AOwner, const QString &ADriverStr, bool Sheet);
    QString GetParams() const override;
    void SetParams(const QString &Value) override;
    void FillDefaults(int) override {}
    bool IsEmpty() const override;
    void Translate() override;
    QString BadValueField() const override;

    QLabel *FileLbl = nullptr;
    QLineEdit *FileEdit = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QLabel *SheetLbl = nullptr;
    QLineEdit *SheetEdit = nullptr; // spreadsheets only
    QCheckBox *HeaderCheck = nullptr;
    QCheckBox *TECheck = nullptr; // delimited text only
    // Delimited text: set through the preview.
    QString Delim = QStringLiteral(",");
    QString LineDelim = QStringLiteral("\r\n");

private:
    bool fSheet;
};

class TDynSQLSimpleSettingsFrame : public TBaseDynSettingsFrame
{
    Q_OBJECT
public:
    TDynSQLSimpleSettingsFrame(QWidget *AOwner, const QString &ADriverStr);
    QString GetParams() const override;
    QString GetQueryString() const override;
    void SetParams(const QString &Value) override;
    void SetQueryString(const QString &Value) override;
    void FillDefaults(int) override {}
    bool IsEmpty() const override;
    void Translate() override;
    QString BadValueField() const override;

    QLabel *DBLbl = nullptr;
    QLineEdit *DBEdit = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QLabel *QueryLbl = nullptr;
    QPlainTextEdit *QueryMemo = nullptr;
};

class TDynSQLAdvSettingsFrame : public TBaseDynSettingsFrame
{
    Q_OBJECT
public:
    TDynSQLAdvSettingsFrame(QWidget *AOwner, const QString &ADriverStr);
    ~TDynSQLAdvSettingsFrame() override;
    QString GetParams() const override;
    QString GetQueryString() const override;
    void SetParams(const QString &Value) override;
    void SetQueryString(const QString &Value) override;
    void FillDefaults(int Mode) override;
    bool IsEmpty() const override;
    void Translate() override;
    QString BadValueField() const override;

    // Starts a connection test with the frame's parameters.
    void TestConnection();
    bool TestRunning() const { return fTestThread != nullptr; }
    // The icon name of the last test's result; empty while none is shown.
    QString TestStateIcon() const { return fTestIcon; }
    // Shows the error of a failed test (caption, text); unset: a message box.
    std::function<void(const QString &, const QString &)> ShowTestError;

    QLineEdit *DBEdit = nullptr;
    QLineEdit *ServerEdit = nullptr;
    QLineEdit *PortEdit = nullptr;
    QLabel *UserLbl = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLabel *PwdLbl = nullptr;
    QLineEdit *PwdEdit = nullptr;
    QRadioButton *OSAuthCheck = nullptr;
    QRadioButton *SQLAuthCheck = nullptr;
    QPlainTextEdit *QueryMemo = nullptr;
    QPushButton *TestConBtn = nullptr;
    QLabel *ConStateImg = nullptr;

private:
    void DetachTest();
    void AuthChanged();
    void FieldEdited();
    QList<QLabel *> fLabels;
    TSQLThread *fTestThread = nullptr;
    QString fTestIcon;
};

class TDynConnectionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDynConnectionDlg(QWidget *AOwner = nullptr);
    ~TDynConnectionDlg() override;

    QString ConnectionString() const;
    void SetConnectionString(const QString &Value);
    QString QueryString() const;
    void SetQueryString(const QString &Value);
    QString FieldMap() const;
    void SetFieldMap(const QString &Value);
    bool IsFile() const;
    int SourceIndex() const;
    void ChooseSource(int Index);
    TBaseDynSettingsFrame *Frame() const { return fFrame; }
    bool DriverExists() const { return fDriverExists; }

    // Fills a preview from the source; true when the user accepted it and
    // OK is enabled afterwards.
    bool DoPreview(bool ShowDynCheck, bool ShowTeCheck, bool ShowDelim);
    // A file dropped on the dialog: a spreadsheet or text file chooses its
    // source and goes into the file field; other files are ignored.
    void DropFile(const QString &Path);
    void Translate();
    void FrameParamsChanged();

    // Tells why OK was refused (a value with ";"); unset: a message box.
    std::function<void(const QString &)> ShowRefusal;
    // Runs the preview window modally (tests answer it); unset: exec().
    std::function<int(QDialog *)> RunPreview;

    QComboBox *SourceCombo = nullptr;
    QLabel *TipLbl = nullptr;
    QLabel *DrvStateImg = nullptr;
    QWidget *ParamsPanel = nullptr;
    QPushButton *PreviewBtn = nullptr;
    QComboBox *DescFieldCombo = nullptr;
    QComboBox *TextFieldCombo = nullptr;
    QComboBox *AtextFieldCombo = nullptr;
    QComboBox *HotkeyFieldCombo = nullptr;
    QComboBox *FolderFieldCombo = nullptr;
    QCheckBox *DynCheck = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void accept() override;

protected:
    void dragEnterEvent(QDragEnterEvent *E) override;
    void dropEvent(QDropEvent *E) override;

private:
    QComboBox *FieldCombo(int i) const;
    QList<QLabel *> fLabels;
    QVBoxLayout *fPanelLayout = nullptr;
    TBaseDynSettingsFrame *fFrame = nullptr;
    bool fDriverExists = true;
    int fSource = -1;
};

} // namespace bvx
