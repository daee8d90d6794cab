/*
 * Looks up numbered texts in the current language and puts them on the parts of a window. Loading
 * a source fills the text table and then parses string 0 into parallel lists of language names,
 * text bases and language numbers; a text's real number is the base of the current language plus
 * the requested id. Translating a window walks its object tree, takes each part's tag as the id,
 * and sets caption and hint according to the widget type. A raw text may hold a caption, the hint
 * mark and the number of a hint text, so it is split before line breaks and program variables are
 * converted. Lookups need a loaded source with at least one language; without one the public calls
 * return empty texts or leave the widgets alone.
 */
#include "ui/language.h"

#include "foundation/errors.h"
#include "foundation/hotkey_codes.h"
#include "ui/dialog_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace bvx
{

// Both are read at each conversion, so set them before translating: texts already placed on
// widgets do not follow a later change, and while they are empty the placeholders simply vanish.
QString AppTitle;
QString AppVersionText;

namespace
{

// Separates a caption from the number of its hint: "Save{HINT}310" shows "Save" and takes the hint
// from text 310.
const QString kHintMark = QStringLiteral("{HINT}");
const char *const kDllError = "Error reading from language DLL.";

} // namespace

namespace
{

// Tags set through SetObjectTag, beside the property: reading a dynamic
// property by name costs a search through every property of the class.
QHash<const QObject *, int> &TagTable()
{
    static QHash<const QObject *, int> table;
    return table;
}

} // namespace

int ObjectTag(const QObject *Obj)
{
    if (!Obj)
        return 0;
    // The table wins over the property. Once an object has been through SetObjectTag, a plain
    // setProperty("tag", ...) no longer changes what is returned here.
    const auto &table = TagTable();
    auto it = table.constFind(Obj);
    if (it != table.constEnd())
        return *it;
    const QVariant v = Obj->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

void SetObjectTag(QObject *Obj, int Tag)
{
    if (!Obj)
        return;
    Obj->setProperty("tag", Tag);
    auto &table = TagTable();
    // Connected once per object, on its first tag. Removing the entry on destruction keeps a new
    // object at the same address from inheriting the old tag; the pointer serves only as a key
    // there.
    if (!table.contains(Obj))
        QObject::connect(Obj, &QObject::destroyed, [](QObject *o) { TagTable().remove(o); });
    table.insert(Obj, Tag);
}

// ---- TRadioGroup ---------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget *Parent) : QGroupBox(Parent), fGroup(new QButtonGroup(this))
{
    new QVBoxLayout(this);
}

void TRadioGroup::SetItems(const QStringList &Items)
{
    // buttons() returns a list of its own, so buttons can be removed and deleted while looping.
    // The new buttons get ids 0, 1, 2 and so on, which are the indexes used by the other methods,
    // and none of them is checked afterwards.
    for (QAbstractButton *b : fGroup->buttons()) {
        fGroup->removeButton(b);
        delete b;
    }
    int i = 0;
    for (const QString &text : Items) {
        auto *b = new QRadioButton(text, this);
        layout()->addWidget(b);
        fGroup->addButton(b, i++);
    }
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton *b : fGroup->buttons())
        items << b->text();
    return items;
}

void TRadioGroup::SetItem(int Index, const QString &Text)
{
    if (QAbstractButton *b = fGroup->button(Index))
        b->setText(Text);
}

int TRadioGroup::ItemIndex() const
{
    // Gives -1 while no button is checked.
    return fGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int Index)
{
    // An index without a button is ignored, so passing -1 does not clear the selection.
    if (QAbstractButton *b = fGroup->button(Index))
        b->setChecked(true);
}

// ---- text conversion ------------------------------------------------------

QString ConvertLineBreaks(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n;) {
        // The bound i + 2 < n keeps the look-ahead inside the text; a trailing "#1" is copied as
        // it stands.
        if (i + 2 < n && Text[i] == QLatin1Char('#') && Text[i + 1] == QLatin1Char('1') &&
            Text[i + 2] == QLatin1Char('3')) {
            // In "##13" the first '#' has already been copied by the branch below, so adding "13"
            // completes the literal "#13". Without the preceding '#', the three characters become
            // one carriage return.
            if (i > 0 && Text[i - 1] == QLatin1Char('#'))
                out += QLatin1String("13");
            else
                out += QChar(13);
            i += 3;
        } else {
            out += Text[i++];
        }
    }
    return out;
}

QString ReplaceAppVars(const QString &Text)
{
    QString s = Text;
    // The title goes in first, so a "%appver%" inside the title itself is expanded by the next
    // step.
    s.replace(QLatin1String("%appname%"), AppTitle, Qt::CaseSensitive);
    s.replace(QLatin1String("%appver%"), AppVersionText, Qt::CaseSensitive);
    return s;
}

// ---- TFTLanguage ----------------------------------------------------------

TFTLanguage::TFTLanguage(const QString &FileName)
{
    SetSource(FileName);
}

TFTLanguage::~TFTLanguage()
{
    FreeSource();
}

void TFTLanguage::FreeSource()
{
    fInstance.reset();
}

void TFTLanguage::SetSource(const QString &FileName)
{
    // The old table goes before the new one is read. If the new file cannot be opened, the table
    // stays null while the language list keeps its earlier contents, which is why lookups test the
    // table as well as the language.
    FreeSource();
    fSource = FileName;
    if (!fSource.isEmpty())
        LoadSourceLibrary();
    else
        LoadOwnStrings();
}

void TFTLanguage::LoadSourceLibrary()
{
    auto data = std::make_unique<TLanguageData>();
    int bad = 0;
    if (!data->LoadFromFile(fSource, &bad)) {
        ShowErrorBox(QStringLiteral("Source Dll not Found!"));
        return;
    }
    fInstance = std::move(data);
    // Malformed lines cause a message but do not stop loading; the well-formed ones stay usable.
    if (bad > 0)
        ShowErrorBox(QString::fromLatin1(kDllError));
    try {
        ParseLanguageList(fInstance->String(0));
    } catch (const std::exception &) {
        ShowErrorBox(QString::fromLatin1(kDllError));
    }
}

void TFTLanguage::LoadOwnStrings()
{
    // The program carries no texts of its own: an empty table, no languages.
    fInstance = std::make_unique<TLanguageData>();
    // String 0 of an empty table is empty, so the current language becomes -1 and HasLanguage()
    // turns false.
    try {
        ParseLanguageList(fInstance->String(0));
    } catch (const std::exception &) {
        ShowErrorBox(QStringLiteral("Language data not found!"));
    }
}

// Each entry has the form name|base:number; and needs its closing semicolon. From
// "English|1000:9;German|2000:7;" the first pass finds the separators at 7, 12 and 14, stores
// "English", 1000 and 9, and removes 15 characters, leaving the German entry. The three lists grow
// together, so one index serves them all.
void TFTLanguage::ParseLanguageList(const QString &Text)
{
    fLangStr = Text;
    fLangStrs.clear();
    fLangNums.clear();
    fLangIds.clear();
    QString rest = Text;
    auto span = [&rest](qsizetype from, qsizetype to) {
        // Separators in an unexpected order give an empty span, which then fails as a number
        // instead of reaching mid() with a negative length.
        return to > from ? rest.mid(from, to - from) : QString();
    };
    for (;;) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (bar < 0 || semi < 0 || colon < 0)
            break;
        fLangStrs << rest.left(bar);
        bool ok = false;
        const int num = span(colon + 1, semi).toInt(&ok);
        // An unreadable language number counts as 9 without a message, while an unreadable base is
        // reported and becomes 0.
        fLangNums.push_back(ok ? num : 9);
        const int base = span(bar + 1, colon).toInt(&ok);
        if (!ok)
            ShowErrorBox(QStringLiteral("Error reading languages."));
        fLangIds.push_back(ok ? base : 0);
        rest.remove(0, semi + 1);
    }
    // Reloading selects the first language again. Text without a complete entry also gives 0 here,
    // but HasLanguage() still fails because the list is empty.
    fCurLang = Text.isEmpty() ? -1 : 0;
}

void TFTLanguage::SetCurrentLanguage(int Value)
{
    if (Value >= 0 && Value < LanguageCount())
        fCurLang = Value;
}

QString TFTLanguage::CurLanguageName() const
{
    return HasLanguage() ? fLangStrs[fCurLang] : QString();
}

int TFTLanguage::CurLanguageID() const
{
    return HasLanguage() ? fLangNums[size_t(fCurLang)] : 9;
}

QString TFTLanguage::CurLanguageIDStr() const
{
    // At least two hexadecimal digits, so 9 becomes "09" and 10 becomes "0A".
    return QStringLiteral("%1").arg(CurLanguageID(), 2, 16, QLatin1Char('0')).toUpper();
}

QString TFTLanguage::LanguageById(int Id) const
{
    return Id >= 0 && Id < LanguageCount() ? fLangStrs[Id] : QString();
}

int TFTLanguage::IndexOfLangID(int LangID) const
{
    // With duplicate language numbers the first entry wins.
    for (size_t i = 0; i < fLangNums.size(); ++i)
        if (fLangNums[i] == LangID)
            return int(i);
    return -1;
}

int TFTLanguage::LangBase(int Index) const
{
    return Index >= 0 && Index < LanguageCount() ? fLangIds[size_t(Index)] : 0;
}

QString TFTLanguage::ReadString(qint64 Id) const
{
    // The caller must have checked HasLanguage(), since fCurLang indexes the list unchecked. The
    // sum is made in 64 bits so that a large base plus a large id reaches the range test instead
    // of overflowing.
    const qint64 number = qint64(fLangIds[size_t(fCurLang)]) + Id;
    if (number < 0 || number > std::numeric_limits<qint32>::max())
        throw ERangeError(QStringLiteral("Text number %1 out of range").arg(number));
    if (!fInstance)
        return {};
    bool found = false;
    QString s = fInstance->String(number, &found);
    // A text that exists but is empty counts as found and is returned as it is; only a missing
    // number goes on to the fallback. With bases 1000 for English and 2000 for the current
    // language, id 15 tries 2015 and then 1015.
    if (found)
        return s;
    // A text the current language lacks is shown in English (the first
    // language when the data has no English), never as an empty caption.
    int english = IndexOfLangID(9);
    if (english < 0)
        english = 0;
    if (english == fCurLang)
        return s;
    const qint64 fallback = qint64(fLangIds[size_t(english)]) + Id;
    // A fallback number out of range does not throw; the empty result of the first lookup is
    // returned.
    return fallback < 0 || fallback > std::numeric_limits<qint32>::max() ? s : fInstance->String(fallback);
}

QString TFTLanguage::Convert(const QString &Text) const
{
    if (!Text.contains(QLatin1Char('#')) && !Text.contains(QLatin1Char('%')))
        return Text;
    // Line breaks are converted first, so a "#13" inside the program title is left untouched.
    return ReplaceAppVars(ConvertLineBreaks(Text));
}

QString TFTLanguage::CaptionFrom(const QString &Raw, const QString &OldCaption) const
{
    return CaptionFrom(Raw, Raw.indexOf(kHintMark), OldCaption);
}

QString TFTLanguage::CaptionFrom(const QString &Raw, qsizetype HintPos,
                                 const QString &OldCaption) const
{
    const qsizetype p = HintPos;
    // Only the part before the hint mark is a caption. A text that starts with the mark has none,
    // and the widget keeps its old caption.
    const QString s = Convert(p >= 0 ? Raw.left(p) : Raw);
    return s.isEmpty() ? OldCaption : s;
}

QString TFTLanguage::TranslateStr(int Id) const
{
    if (!fInstance || Id < 0 || !HasLanguage())
        return {};
    try {
        // The hint mark is not cut off here, so this suits texts without a hint; CleanText and
        // GetCaption strip it.
        return Convert(ReadString(Id));
    } catch (const ERangeError &) {
        ShowErrorBox(QString::fromLatin1(kDllError));
        return {};
    }
}

QString TFTLanguage::GetCaption(int Index, const QString &OldCaption) const
{
    // Without a language the result is empty, not OldCaption. A number out of range throws
    // ERangeError to the caller.
    if (!HasLanguage() || Index < 0)
        return {};
    return CaptionFrom(ReadString(Index), OldCaption);
}

QString TFTLanguage::GetHint(int Index) const
{
    if (!HasLanguage() || Index < 0)
        return {};
    const QString s = ReadString(Index);
    const qsizetype p = s.indexOf(kHintMark);
    if (p < 0)
        return {};
    bool ok = false;
    int hintId = s.mid(p + kHintMark.size()).toInt(&ok);
    if (!ok)
        hintId = 0;
    return Convert(ReadString(hintId));
}

QString TFTLanguage::CleanText(int Index) const
{
    if (!HasLanguage() || Index < 0)
        return {};
    QString s = ReadString(Index);
    const qsizetype p = s.indexOf(kHintMark);
    if (p >= 0)
        s.truncate(p);
    s = Convert(s);
    QString out;
    // Read from the end, a pair of ampersands becomes one literal '&' and a single one, the
    // mnemonic mark, is dropped: "&Save && Exit" gives "Save & Exit".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] == QLatin1Char('&')) {
            if (i > 0 && s[i - 1] == QLatin1Char('&')) {
                out.prepend(QLatin1Char('&'));
                --i;
            }
            continue;
        }
        out.prepend(s[i]);
    }
    return out;
}

bool TFTLanguage::IsExcluded(const QObject *Obj) const
{
    // Compares addresses only, so excluding a widget does not by itself exclude its children.
    return std::find(fExclusions.begin(), fExclusions.end(), Obj) != fExclusions.end();
}

namespace
{

// The outermost menu an action is shown in; the action itself when none.
const QObject *RootMenu(const QAction *Action)
{
    const QObject *menu = nullptr;
    for (QObject *o : Action->associatedObjects())
        if (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o)) {
            menu = o;
            break;
        }
    // An action shown in no menu yields its parent, so excluding that parent also excludes the
    // action's text.
    if (!menu)
        return Action->parent();
    while (menu->parent() &&
           (qobject_cast<QMenu *>(menu->parent()) || qobject_cast<QMenuBar *>(menu->parent())))
        menu = menu->parent();
    return menu;
}

void SetHint(QObject *Obj, const QString &Hint)
{
    if (auto *w = qobject_cast<QWidget *>(Obj))
        w->setToolTip(Hint);
    else if (auto *a = qobject_cast<QAction *>(Obj))
        a->setToolTip(Hint);
}

} // namespace

void TFTLanguage::TranslateTreeNode(QTreeWidgetItem *Node, int Id, int &Index)
{
    Node->setText(0, GetCaption(Id + Index, Node->text(0)));
    // Index is shared by the whole recursion, so numbering runs on from a node through its
    // children to the next sibling. With Id 50, a node with two children takes 50, 51 and 52, and
    // its next sibling takes 53.
    ++Index;
    for (int i = 0; i < Node->childCount(); ++i)
        TranslateTreeNode(Node->child(i), Id, Index);
}

void TFTLanguage::TranslateComponent(QObject *Obj)
{
    // The hotkey interface is not a QObject, hence dynamic_cast. Such a control supplies its own
    // tag.
    auto *hotkey = dynamic_cast<IHotkeyEditTranslation *>(Obj);
    const int id = hotkey ? hotkey->HotkeyTag() : ObjectTag(Obj);
    // fNoTransTag starts as 0, the tag of an untagged object, so untagged parts are skipped by
    // default.
    if (id == fNoTransTag || id < 0 || IsExcluded(Obj))
        return;

    // Hint text: string id carries "{HINT}n"; n names the hint's text.
    QString hint;
    bool hasHint = false;
    QString raw;
    bool rawRead = false;
    qsizetype hintPos = -1;
    // If the part's own text cannot be read, rawRead stays false and the caption step reads again,
    // letting the exception reach Translate. If only the hint fails, the caption is still set.
    try {
        raw = ReadString(id);
        rawRead = true;
        const QString &s = raw;
        const qsizetype p = hintPos = s.indexOf(kHintMark);
        if (p >= 0) {
            bool ok = false;
            const int hintId = s.mid(p + kHintMark.size()).toInt(&ok);
            if (ok) {
                hint = Convert(ReadString(hintId));
                hasHint = true;
            }
        }
    } catch (const std::exception &) {
        hasHint = false;
    }

    // Caption of this component's own string, read once above.
    auto caption = [&](const QString &old) {
        return rawRead ? CaptionFrom(raw, hintPos, old) : GetCaption(id, old);
    };
    // A slider has no caption, so without a hint its own text becomes the tooltip.
    auto *slider = qobject_cast<QSlider *>(Obj);
    if (hotkey) {
        if (hasHint)
            hotkey->SetHotkeyHint(hint);
    } else if (hasHint) {
        SetHint(Obj, hint);
    } else if (slider) {
        slider->setToolTip(caption(slider->toolTip()));
        return;
    }
    // The control sets its own texts, so it must not reach the type tests below. Its hint has been
    // handed over before this call.
    if (hotkey) {
        hotkey->Translate();
        return;
    }
    if (auto *action = qobject_cast<QAction *>(Obj)) {
        // Only the text depends on the menu's exclusion; a hint has already been set above.
        if (!IsExcluded(RootMenu(action)))
            action->setText(caption(action->text()));
        return;
    }
    // The order of these tests matters where one class derives from another: TRadioGroup is a
    // QGroupBox and must be tried first, or its items would stay untranslated.
    if (auto *edit = qobject_cast<QLineEdit *>(Obj)) {
        edit->setText(caption(edit->text()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(Obj)) {
        button->setText(caption(button->text()));
    } else if (auto *label = qobject_cast<QLabel *>(Obj)) {
        // Text would replace the picture of a picture label, so its caption goes to the tooltip.
        if (!label->pixmap().isNull())
            label->setToolTip(caption(label->toolTip()));
        else
            label->setText(caption(label->text()));
    } else if (auto *radios = qobject_cast<TRadioGroup *>(Obj)) {
        radios->setTitle(caption(radios->title()));
        const QStringList items = radios->Items();
        // The title uses the tag itself and the items follow: tag 40 means title 40 and items 41,
        // 42 and so on. Tabs, lists and combo boxes have no title and start at the tag.
        for (int i = 0; i < items.size(); ++i)
            radios->SetItem(i, GetCaption(id + i + 1, items[i]));
    } else if (auto *group = qobject_cast<QGroupBox *>(Obj)) {
        group->setTitle(caption(group->title()));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(Obj)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, GetCaption(id + i, tabs->tabText(i)));
    } else if (auto *list = qobject_cast<QListWidget *>(Obj)) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(GetCaption(id + i, list->item(i)->text()));
    } else if (auto *combo = qobject_cast<QComboBox *>(Obj)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, GetCaption(id + i, combo->itemText(i)));
    } else if (auto *tree = qobject_cast<QTreeWidget *>(Obj)) {
        if (tree->isHeaderHidden()) {
            // A tree: every node by its absolute (pre-order) index.
            int index = 0;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                TranslateTreeNode(tree->topLevelItem(i), id, index);
        } else {
            // A list: the column captions.
            QTreeWidgetItem *header = tree->headerItem();
            for (int i = 0; i < tree->columnCount(); ++i)
                header->setText(i, GetCaption(id + i, header->text(i)));
        }
    } else if (auto *fileDlg = qobject_cast<QFileDialog *>(Obj)) {
        fileDlg->setWindowTitle(caption(fileDlg->windowTitle()));
    } else if (auto *header = qobject_cast<QHeaderView *>(Obj)) {
        // A header view takes its captions from the model, so they are written there.
        if (QAbstractItemModel *model = header->model())
            for (int i = 0; i < header->count(); ++i)
                model->setHeaderData(
                    i, header->orientation(),
                    GetCaption(id + i, model->headerData(i, header->orientation()).toString()));
    } else if (Obj->metaObject() == &QFrame::staticMetaObject &&
               Obj->property("caption").isValid()) {
        Obj->setProperty("caption", caption(Obj->property("caption").toString()));
    }
}

void TFTLanguage::Translate(QObject *Target)
{
    if (!fInstance || !Target || !HasLanguage())
        return;
    try {
        auto *form = qobject_cast<QWidget *>(Target);
        // Only a window has a title to set. If this fails, none of the parts are translated.
        if (form && form->isWindow()) {
            const int tag = ObjectTag(form);
            if (tag != fNoTransTag && tag >= 0 && !IsExcluded(form))
                form->setWindowTitle(GetCaption(tag, form->windowTitle()));
        }
    } catch (const std::exception &) {
        ShowErrorBox(QString::fromLatin1(kDllError));
        return;
    }
    // The owned parts in creation order; a frame looks after its own parts.
    std::vector<QObject *> owned;
    std::vector<QObject *> stack;
    // Pushed in reverse so that the stack pops the first child first; each object is followed by
    // its descendants before its next sibling.
    auto pushChildren = [&stack](QObject *o) {
        const QObjectList &kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(*it);
    };
    pushChildren(Target);
    while (!stack.empty()) {
        QObject *o = stack.back();
        stack.pop_back();
        owned.push_back(o);
        if (!qobject_cast<TFrame *>(o))
            pushChildren(o);
    }
    try {
        for (QObject *o : owned) {
            // A frame's children were left out of the list above, so this nested call handles
            // them; the frame's own tag is handled after it. The nested call reports its own
            // errors, and the outer loop goes on.
            if (qobject_cast<TFrame *>(o))
                Translate(o);
            TranslateComponent(o);
        }
    } catch (const std::exception &) {
        ShowErrorBox(QString::fromLatin1(kDllError));
    }
}

void TFTLanguage::TranslateAction(QAction *Action)
{
    if (!Action || !HasLanguage())
        return;
    const int tag = ObjectTag(Action);
    // Unlike TranslateComponent, this ignores fNoTransTag and the exclusions; it sets the text
    // even when the result is empty.
    if (tag <= 0)
        return;
    try {
        const QString s = ReadString(tag);
        const qsizetype p = s.indexOf(kHintMark);
        if (p < 0) {
            Action->setText(Convert(s));
            return;
        }
        Action->setText(Convert(s.left(p)));
        bool ok = false;
        int hintId = s.mid(p + kHintMark.size()).toInt(&ok);
        if (!ok)
            hintId = 0;
        Action->setToolTip(Convert(ReadString(hintId)));
    } catch (const ERangeError &) {
        ShowErrorBox(QString::fromLatin1(kDllError));
    }
}

TFTLanguage &AppLanguage()
{
    // Created on the first call with an empty source, so texts appear only after SetSource has
    // loaded a file.
    static TFTLanguage language;
    return language;
}

QString AppTextOr(int Id, const char *Fallback)
{
    const QString t = AppLanguage().TranslateStr(Id);
    // An empty text also selects the fallback, which must be UTF-8.
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

QString ShortCutToTextEx(quint16 ShortCut)
{
    if (ShortCut == 0)
        return {};
    return HotkeyCodeToText(ShortCutToHotkeyCode(ShortCut));
}

} // namespace bvx
