#pragma once
// New items of the main window: the New actions of the trees and "From
// template" (new_items.cpp, templates_menu.cpp), links made in one pass of a
// database (db_links.cpp), phrases of captured content, of files dropped on
// the trees or the editor and of files handed over by a second start
// (dropped_files.cpp, handed_files.cpp), the phrase from what is selected in
// another program and the new-phrase wizard (detail/editor_routines.cpp),
// the clipboard history, the last-used items and the learned texts
// (captured_phrases.cpp), and the phrases of a word processor's lists
// (ribbon/small_commands.cpp). The window owns it and reaches it as
// NewItems().

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TCustomQozFolder;
class TExtendedFile;
class TNewPhraseDesc;
class TQozFile;
class TQozPhrase;

class TNewItems : public QObject
{
    Q_OBJECT
public:
    explicit TNewItems(TqozMWnd4 &Window);
    ~TNewItems() override;

    // New items (new_items.cpp). The place of a new item: into the current
    // folder, else right after the current item; the item's name is then
    // edited in its row.
    void CreateNewItemActions();
    TCustomQozData *NewItemPlace(bool CtrlRule, TCustomQozData *&After);
    TCustomQozData *CreateNewPhrase(TCustomQozData *Item);
    // A phrase of Text made in Parent after After (merged phrases), selected
    // with its name being edited.
    TCustomQozData *AddMergedPhrase(TCustomQozData *Parent, TCustomQozData *After, const QString &Text);
    TCustomQozData *AddNewFolder(TCustomQozData *Place, TCustomQozData *After);
    void NewPhraseActExecute();
    void NewRTFPhraseActExecute();
    void NewHTMLPhraseActExecute();
    void NewBmpPhraseActExecute();
    void NewFilePhraseActExecute();
    void NewFolderActExecute();
    void NewFolderParentActExecute();
    void NewTemplateFolderActExecute();
    // "From template" (items/templates_menu.cpp): its menu lists the phrases
    // of the template folders; a choice makes a phrase of the template's text.
    void CreateTemplatesMenu();
    void UpdateTemplatesMenu();
    TCustomQozData *NewPhraseFromTemplate(TQozPhrase *Template);
    void NewDynFolderActExecute();
    void NewSepActExecute();
    void NewVarActExecute();
    // Links to the selected items, right after the first of them.
    void NewPhraseLinkActExecute();
    // Links of many items of a database in one pass (db_links.cpp): of Items,
    // else of the selection of Tree; into TargetFolder, else each beside its
    // target; after After, else where the first target of a folder stood.
    // The count made; a failing statement throws after the clean-up.
    int CreateLinksSQL(TQozFile *File, int Tree, TCustomQozData *After, TCustomQozData *TargetFolder,
                       const QList<TCustomQozData *> *Items);
    // A phrase of captured content in Folder (a file or folder; the main
    // file: the last chosen target) after After (null: its default place).
    void AddNewPhrase(TCustomQozData *Folder, TCustomQozData *After, const QString &Description,
                      const QString &PlainText, const QByteArray &RichText, const QString &HTMLText,
                      const QString &PictureExt, const QByteArray *PictureStream, const QByteArray *OLEStream);
    // A phrase of Text described by Description, handed over by another
    // process, in the last chosen target.
    void AddNewPhrase(const QString &Text, const QString &Description);
    // A phrase that opens or inserts the file Text, handed over by another
    // process, in the file of the last chosen target.
    void AppendNewPhrase(const QString &Text);
    // The recent target folders as stored (unique paths, one a line) and
    // back; paths that no longer resolve are skipped.
    static void DataListToPaths(const QList<TCustomQozData *> &List, QString &Text);
    void PathsToDataList(const QString &Text, QList<TCustomQozData *> &List);
    // The link macro of a web address.
    static void GetURLMacro(const QString &Text, QString &Macro);
    // The shared description dialog of new phrases, made on first use
    // (ProcNewPhraseDescReady makes it once, with the mode's details, translated).
    TNewPhraseDesc *NewPhraseDescDialog();
    void ProcNewPhraseDescReady();
    // The shared description dialog when it was made (null: not yet).
    TNewPhraseDesc *MadeNewPhraseDescDialog() const { return fNewPhraseDesc.get(); }
    // Template phrases a new phrase may be poured into.
    QList<TQozPhrase *> UsableTemplates() const;
    // A phrase that opens or inserts FileName (Content: its text, empty: the
    // macro a drop of the file gets).
    void DoAppendNewPhrase(const QString &FileName, TCustomQozData *TargetFile, TCustomQozData *After,
                           const QString &Content = QString());
    // A file handed over by a second start ("-addrun=", "-addfolder=",
    // "-embfile=", items/handed_files.cpp): after a Yes that names it, a
    // phrase that opens (Embed: embeds) it in the current folder.
    void AddHandedFile(const QString &FileName, bool Embed);
    // The macro of a file: opening it (a folder, dictionary, program, web
    // shortcut or document), inserting it, and the one a drop of it gets.
    static QString GetOpenFileMacro(const QString &FileName);
    static QString GetInsertFileMacro(const QString &FileName);
    static QString GetDropFileMacro(const QString &FileName);
    // A file dropped on the phrase editor goes into the phrase shown: a
    // folder as the macro that opens it, a web shortcut as its address, a
    // picture by the picture size rule, anything else as its text.
    bool InsertDroppedFile(const QString &FileName);
    static bool IsPhraseFileExt(const QString &Ext);
    static bool IsForeignSnippetExt(const QString &Ext);
    // A migration package: the extension ".qozmigration" (any case).
    static bool IsMigrationFile(const QString &FileName);
    // A settings file: named "config.xml" (any case) or of the extension ".pcf".
    static bool IsSettingsFile(const QString &FileName);
    // Files dropped on a folder of the trees that are no phrase archives:
    // each becomes a phrase in Folder after After, in drop order. Pictures,
    // text, formatted text and web pages ask once how to take them (their
    // content, the embedded file, a macro inserting or opening the file),
    // an answer kept for their extension or for all files of the drop;
    // anything else becomes a phrase that opens the file. The new phrases.
    QList<TCustomQozData *> ProcDroppedFiles(const QStringList &Files, TCustomQozFolder *Folder,
                                             TCustomQozData *After);
    // A data-fed folder over a dropped table file (a spreadsheet or a
    // delimited text file) in Folder after After: the file's preview asks
    // for the columns; null when it was cancelled (the folder goes again).
    TCustomQozData *CreateDynamicFolderFromFile(const QString &FileName, TCustomQozFolder *Folder,
                                                TCustomQozData *After);
    // The phrase one dropped file gets by Action (0 the embedded file, 1
    // the macro inserting it, 2 the macro opening it, 7 its content).
    TCustomQozData *AddDroppedFilePhrase(const QString &FileName, int Action,
                                         TCustomQozFolder *Folder, TCustomQozData *After);
    // The answer about oversized pictures that serves the rest of one drop (0 none yet).
    int fDropPictureAnswer = 0;
    // The files of one drop that could not be read, named once it is over.
    QStringList fDropUnreadable;
    // Content of Phrase from the file FileName by its kind (items/phrase_from_file.cpp):
    // a folder the macro opening it, a web shortcut its bare address, with
    // Embed the embedded file, web pages, formatted text, word-processor
    // documents (their text, when the office program reads them), recordings
    // and text files their content, pictures the picture (a large one asks
    // first, fDropPictureAnswer). The phrase is stored unless the picture
    // question was cancelled. True when content was set.
    bool SetPhraseDataFromFile(const QString &FileName, TQozPhrase *Phrase, bool Embed);
    enum class TFileContent { Cancelled, Unreadable, None, Set };
    TFileContent PhraseDataFromFile(const QString &FileName, TQozPhrase *Phrase, bool Embed);
    // The address of a web shortcut (InternetShortcut/URL of the INI file).
    static QString GetURLFromShortcut(const QString &FileName);
    // A word-processor document by its first bytes (an OLE compound file or
    // an Office Open XML package with a "word/" part).
    static bool IsWordDocumentFile(const QString &FileName);
    // A text file's bytes: by its byte-order mark, else UTF-8 when they read
    // as such, else Latin-1.
    static QString DecodeFileText(const QByteArray &Bytes);
    // A phrase of what is selected in the window that had the focus, made in
    // Parent (the main file: the last chosen target); with nothing selected
    // the new-phrase wizard starts there (editor_routines.cpp).
    void NewPhraseFromSelection(QObject *Menu, TCustomQozData *Parent);
    // The same in the main file.
    void NewPhraseFromSelection();
    // A phrase of its own: in Folder, in a phrase's folder, else in the main phrase file.
    void NewPhraseWizard(TCustomQozData *Folder);
    // Phrase files are being loaded or saved.
    bool GetDataBusy() const;
    // The phrase "Edit phrases" opens: the last one made from outside content.
    TCustomQozData *EditPhrasesItem() const { return fEditPhrasesItem; }
    void SetEditPhrasesItem(TCustomQozData *Item) { fEditPhrasesItem = Item; }
    // Modifier flag byte of the keys held (tests set their own).
    std::function<uint8_t()> KeyFlags;
    // The file chosen for a picture (Kind 1), an embedded file (2) or a cloud
    // phrase index (3); empty: cancelled.
    std::function<QString(int Kind)> PickFile;
    static constexpr int maxDescLength = 50;
    // Captured content (captured_phrases.cpp): the clipboard's new content
    // becomes the first item of the clipboard history.
    void DoAddClipboardItem();
    // Counts a new clipboard item for the automatic collection; the count
    // of the setting opens the history as a floating toolbar.
    void AutoCollectClipboard(TExtendedFile *History);
    // Empties the clipboard history.
    void FlushClipboardCache();
    static constexpr qint64 kMaxClipboardItemSize = 10485760;
    // A phrase was run: it is remembered for "Repeat last output", joins the
    // desktop's task list and gets a link in the last-used items.
    void DoAddLastUsed(TCustomQozData *Phrase);
    // The same for a phrase the expansion ran: it is remembered at once, and
    // the settings and the link (which write files) follow once no output has
    // run for kLastUsedQuietMs, so that they never hold up an output or the
    // next expansion. FlushLastUsed writes what waits (Force: even while an
    // output runs, at the end).
    void QueueLastUsed(TCustomQozData *Phrase);
    void FlushLastUsed(bool Force);
    static constexpr int kLastUsedQuietMs = 1000;
    // Learned texts (captured_phrases.cpp) in the special file of last
    // sentences: a typed sentence, a word sequence, a correction the user
    // made often enough (Typed becomes Correct).
    void DoAddLastSentence(const QString &Text);
    void DoAddAnySentence(const QString &Text);
    void DoAddLastWords(const QString &Text);
    void DoAddAutoCorrect(const QString &Correct, const QString &Typed);
    // Neither text starts with the other (no case, invariant).
    static bool IsNeitherPrefix(const QString &A, const QString &B);
    // NewList's entries appended to the "|" list Autotext unless there; the
    // count of changes (each entry there, and one for any appended).
    static int MergeAutotextList(const QString &Autotext, const QString &NewList, QString &Result);
    // The 1-based start of Entry as a whole entry of List; -1 none.
    static int FindPipeListEntry(const QString &List, const QString &Entry);
    // A direct phrase of Folder equal in every value given.
    static bool FolderHasEqualPhrase(TCustomQozData *Folder, const QString *Desc, const QString *PlainText,
                                     const QByteArray *RichText, const QString *HTMLText);
    bool IsSentenceStart(const QString &Text) const;
    // The learned-texts folder of Tag (0 sentences, 1 words, 2 corrections), made on first use.
    TCustomQozFolder *LearnedFolder(int Tag);
    static bool FolderHasLinkTo(TCustomQozData *Folder, TCustomQozData *Item);
    TCustomQozData *LastExecuted() const { return fLastExecuted; }
    // A node is freed: the phrase "Edit phrases" opens, the last run and the
    // waiting last-used runs forget it.
    void NodeFreed(TCustomQozData *Data);

    // Entries of a word processor's lists becoming phrases of Folder: an
    // AutoCorrect pair (the name the autotext, the value the text; "*"
    // values and names with "|" are skipped) and an AutoText entry. Each
    // answers whether the import goes on.
    bool AddAutoCorrectPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder);
    bool AddAutoTextPhrase(const QString &Name, const QString &Value, TCustomQozFolder *Folder);
    // Asks whether the word processor's own AutoCorrect goes off (stored).
    bool AskDisableAutoCorrect();

private:
    bool LearnedFileReady();
    bool LearningAllowedHere();
    TQozPhrase *AddLearnedPhrase(TCustomQozFolder *Folder, const QString &Description, const QString &Text,
                                 const QString &Autotext, int Mode, bool Append);
    uint8_t NewItemKeyFlags() const;
    void FinishNewItem(TCustomQozData *Item, bool Rename);
    TCustomQozData *NewKindAtPlace(bool CtrlRule, quint8 Kind, const QString &Description);
    TCustomQozData *DefaultNewPhraseFolder();

    TqozMWnd4 &W;
    TCustomQozData *fEditPhrasesItem = nullptr, *fLastExecuted = nullptr;
    // Clipboard items added one after another (automatic collection) and
    // the monotonic time in ms of the last one.
    int AutoClipCount = 0;
    qint64 LastClipTime = 0;
    std::shared_ptr<TNewPhraseDesc> fNewPhraseDesc; // a window of its own, without owner
    QList<TCustomQozData *> fLastUsedQueue;
    QTimer fLastUsedTimer;
    // The way the last dropped file was taken (a drop's "for all" answer).
    int fLastDDAct = 7;
};

} // namespace bvx
