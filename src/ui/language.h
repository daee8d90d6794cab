#pragma once
// Texts by number from the language data, and translation of whole windows by
// the "tag" of their parts.
//
// A tag is the int property "tag" of a QObject or QAction (missing = 0).

#include "ui/language_data_file.h"

#include <QGroupBox>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QTreeWidgetItem;

namespace bvx
{

// Display title and version text of the program ("%appname%", "%appver%").
extern QString AppTitle;
extern QString AppVersionText;

// Tag of an object (its "tag" property, 0 when missing) and its setter; set
// tags through SetObjectTag, which also keeps them for fast reading.
int ObjectTag(const QObject *Obj);
void SetObjectTag(QObject *Obj, int Tag);

// A part of a window that is translated by its own call, whatever its tag.
class TFrame : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// A captioned group of radio buttons with items.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *Parent = nullptr);
    void SetItems(const QStringList &Items);
    QStringList Items() const;
    void SetItem(int Index, const QString &Text);
    int ItemIndex() const;
    void SetItemIndex(int Index);

private:
    QButtonGroup *fGroup;
};

// What a hotkey entry control offers the translation.
class IHotkeyEditTranslation
{
public:
    virtual ~IHotkeyEditTranslation() = default;
    virtual int HotkeyTag() const = 0;
    virtual void SetHotkeyHint(const QString &Hint) = 0;
    virtual void Translate() = 0;
};

class TFTLanguage
{
public:
    explicit TFTLanguage(const QString &FileName = {});
    ~TFTLanguage();
    TFTLanguage(const TFTLanguage &) = delete;
    TFTLanguage &operator=(const TFTLanguage &) = delete;

    QString Source() const { return fSource; }
    // Loads the language data; an empty name means the program's own (empty) table.
    void SetSource(const QString &FileName);

    int LanguageCount() const { return int(fLangStrs.size()); }
    int CurrentLanguage() const { return fCurLang; }
    // A value outside 0..LanguageCount-1 is ignored.
    void SetCurrentLanguage(int Value);
    QString CurLanguageName() const;
    int CurLanguageID() const;
    QString CurLanguageIDStr() const;
    int NoTransTag() const { return fNoTransTag; }
    void SetNoTransTag(int Value) { fNoTransTag = Value; }

    QString TranslateStr(int Id) const;
    QString GetCaption(int Index, const QString &OldCaption) const;
    QString GetHint(int Index) const;
    QString CleanText(int Index) const;
    void Translate(QObject *Target);
    void TranslateAction(QAction *Action);
    void AddExclusion(QObject *Value) { fExclusions.push_back(Value); }
    QString LanguageById(int Id) const;
    int IndexOfLangID(int LangID) const;
    // The table strings are read from; none before the first load.
    const TLanguageData *GetInstance() const { return fInstance.get(); }

    // The raw language list (string 0).
    QString LangStr() const { return fLangStr; }
    int LangBase(int Index) const;

private:
    void FreeSource();
    void LoadSourceLibrary();
    void LoadOwnStrings();
    void ParseLanguageList(const QString &Text);
    bool IsExcluded(const QObject *Obj) const;
    bool HasLanguage() const { return fCurLang >= 0 && fCurLang < LanguageCount(); }
    // String Base + Id; throws ERangeError when the number is out of range.
    QString ReadString(qint64 Id) const;
    QString Convert(const QString &Text) const;
    QString CaptionFrom(const QString &Raw, const QString &OldCaption) const;
    QString CaptionFrom(const QString &Raw, qsizetype HintPos, const QString &OldCaption) const;
    void TranslateComponent(QObject *Obj);
    void TranslateTreeNode(QTreeWidgetItem *Node, int Id, int &Index);

    QString fSource;
    QString fLangStr;
    QStringList fLangStrs;
    std::vector<int> fLangNums;
    std::vector<int> fLangIds;
    std::vector<const QObject *> fExclusions;
    int fCurLang = -1;
    int fNoTransTag = 0;
    std::unique_ptr<TLanguageData> fInstance;
};

// The one translator of the program.
TFTLanguage &AppLanguage();
// The program language's text of Id, or Fallback where it has none.
QString AppTextOr(int Id, const char *Fallback);

// "#13" becomes a carriage return; "##13" stays "#13".
QString ConvertLineBreaks(const QString &Text);
// "%appname%" and "%appver%" replaced by AppTitle and AppVersionText.
QString ReplaceAppVars(const QString &Text);

// Menu shortcut (key in bits 0-7, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) as
// the display text of its key names; empty for 0.
QString ShortCutToTextEx(quint16 ShortCut);

} // namespace bvx
