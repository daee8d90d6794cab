#pragma once
// Special files of the program (clipboard history, last used items, last
// sentences, auto-correct list): bounded lists of items, kind 7.

#include "phrasefiles/phrase_file.h"

namespace bvx {

// Special-file kinds: -1 none, 0 clipboard history, 1 last used, 2 last sentences, 3 auto-correct.
enum TExtendedType : int { etNoSpecialFile = -1, etClipboard = 0, etLastUsed = 1, etLastSentence = 2,
                           etAutoCorrect = 3 };

class TExtendedFile : public TQozFile {
public:
    TExtendedFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                  const QString &nDesc, const QString &nOwner);
    ~TExtendedFile() override;

    int ExType() const override;
    bool ClearOnExit() const { return fClearOnExit; }
    void SetClearOnExit(bool v);
    int MaxItemsCount() const { return fMaxItems; }
    void SetMaxItemsCount(int v);
    QString ExtraData() const { return fExtraData; }
    void SetExtraData(const QString &v);

    bool CheckCanChange(bool ignoreLoad = false, bool ignoreFailedLock = false) override;
    bool CheckCanRead() override { return true; }
    bool CheckCanMove() override { return false; }
    bool CheckCanCopy() override { return false; }
    TCustomQozData *Add(TQozDataType dType, const QString &nDesc, const QString &nOwner,
                        bool isNew) override;
    TCustomQozData *InsertNew(TCustomQozData *prev, TQozDataType dType, const QString &nDesc,
                              const QString &nOwner, bool checkAccess) override;
    bool InsertAfter(TCustomQozData *prev, TCustomQozData *data, bool isNew, bool isMove,
                     bool checkAccess) override;
    bool InsertBefore(TCustomQozData *next, TCustomQozData *data, bool isNew, bool isMove) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;
    QString GenXMLNode(bool includePermissions) override;
    bool SaveFile() override;
    bool LoadFile(bool unblockUI = false) override;
    // The file row also holds the special file's own fields: filetype the
    // clear-on-exit switch, doudp the item limit, urlpath the extra text.
    bool LoadSQL() override;
    void SaveSQL() override;
    // Removes every item from memory and the file's top-level items from the database.
    void Flush();

protected:
    void ClearOnExitOff() override { SetClearOnExit(false); }

private:
    // Deletes items from the end until one more fits; never `keep`.
    void MakeRoom(TCustomQozData *keep);
    // The same before an item arrives next to `beside` (null: at the top).
    void MakeRoomFor(TCustomQozData *data, TCustomQozData *beside);

    bool fClearOnExit = false;
    int fMaxItems = 20;
    QString fExtraData;
};

// Registers kind 7 with the node factory.
void RegisterExtendedFileKind();

} // namespace bvx
