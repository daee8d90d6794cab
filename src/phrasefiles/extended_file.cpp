#include "phrasefiles/extended_file.h"

#include "phrasedata/node_xml.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"

namespace bvx {

TExtendedFile::TExtendedFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
                             const QString &nDesc, const QString &nOwner)
    : TQozFile(dtExtendedFile, pMain, pFile, pData, nDesc, nOwner)
{
    fShowInsertMenu = false;
    fFileType = ftSQL;
}

TExtendedFile::~TExtendedFile() = default;

int TExtendedFile::ExType() const
{
    const TMainFile *main = Main();
    return main ? main->ExtendedKind(this) : etNoSpecialFile;
}

void TExtendedFile::SetClearOnExit(bool v)
{
    if (v == fClearOnExit)
        return;
    fClearOnExit = v;
    SetModified(true);
}

void TExtendedFile::SetMaxItemsCount(int v)
{
    if (v == fMaxItems || v < 0)
        return;
    fMaxItems = v;
    // Surplus items leave memory only; the storage keeps them.
    while (Count() > fMaxItems && LastChild())
        DeleteChild(LastChild());
    SetModified(true);
}

void TExtendedFile::SetExtraData(const QString &v)
{
    if (v == fExtraData)
        return;
    fExtraData = v;
    SetModified(true);
}

bool TExtendedFile::CheckCanChange(bool, bool)
{
    return true;
}

void TExtendedFile::MakeRoom(TCustomQozData *keep)
{
    while (Count() + 1 > fMaxItems && LastChild() && LastChild() != keep)
        LastChild()->Delete(false);
}

TCustomQozData *TExtendedFile::Add(TQozDataType dType, const QString &nDesc, const QString &nOwner,
                                   bool isNew)
{
    if (!fLoading) {
        if (fMaxItems > 0)
            MakeRoom(nullptr);
        else
            fMaxItems = 1;
    }
    return TQozFile::Add(dType, nDesc, nOwner, isNew);
}

TCustomQozData *TExtendedFile::InsertNew(TCustomQozData *prev, TQozDataType dType,
                                         const QString &nDesc, const QString &nOwner,
                                         bool checkAccess)
{
    if (fMaxItems == 1)
        prev = nullptr; // a single item always sits at the top
    if (Count() + 1 > fMaxItems && (fMaxItems > 1 || !prev)) {
        try {
            MakeRoom(prev);
        } catch (const std::exception &) {
            // A failed delete stops the trimming.
        }
    }
    return TQozFile::InsertNew(prev, dType, nDesc, nOwner, checkAccess);
}

void TExtendedFile::OnDataTag(const QString &tagName, const QString &tagText)
{
    auto is = [&](const char *n) { return tagName == QLatin1String(n); };
    if (is("description")) {
        static const int texts[] = {330, 332, 334};
        const int kind = ExType();
        if (kind >= etClipboard && kind <= etLastSentence)
            SetDescription(TranslateStr(texts[kind]));
        else
            TQozFile::OnDataTag(tagName, tagText);
    } else if (is("clearonexit")) {
        fClearOnExit = ParseXMLBool(tagText, false);
    } else if (is("maxcount")) {
        int n = 20;
        fMaxItems = ParseXMLInt(tagText, n) ? n : 20;
    } else if (is("edata")) {
        fExtraData = DecodeStoredValue(tagText, DocumentEncodingType(fFileVersion));
    } else if (is("server") || is("network") || is("type") || is("autofind") ||
               is("autoserver") || is("localchange")) {
        // The storage of special files is fixed.
    } else {
        TQozFile::OnDataTag(tagName, tagText);
    }
}

QString TExtendedFile::GenXMLNode(bool includePermissions)
{
    static const char *names[] = {"clipboard", "lastused", "lastsentence"};
    const int kind = ExType();
    if (kind < etClipboard || kind > etLastSentence)
        return {};
    const QString name = QLatin1String(names[kind]);
    QString x = WriteXMLElement(name, {}, true, false, false);
    if (!fExtraData.isEmpty())
        x += WriteXMLElement(QStringLiteral("edata"), fExtraData, true, true, true);
    x += WriteXMLElement(QStringLiteral("clearonexit"), XMLBoolText(fClearOnExit), true, true, false);
    if (fMaxItems != 20)
        x += WriteXMLElement(QStringLiteral("maxcount"), QString::number(fMaxItems), true, true, false);
    x += TCustomQozFolder::GenXMLNode(includePermissions);
    x += WriteXMLElement(name, {}, false, true, false);
    return x;
}

bool TExtendedFile::SaveFile()
{
    if (FileServices().StopAllSaving)
        return true;
    if (fFileType == ftSQL) {
        if (!fClearOnExit && FileServices().database)
            FileServices().database->SaveDatabaseFile(this);
        return true;
    }
    return TQozFile::SaveFile();
}

void RegisterExtendedFileKind()
{
    RegisterNodeKind(dtExtendedFile, [](TCustomQozData *pMain, TCustomQozData *pFile,
                                        TCustomQozData *pData, const QString &nDesc,
                                        const QString &nOwner) {
        return std::unique_ptr<TCustomQozData>(new TExtendedFile(pMain, pFile, pData, nDesc, nOwner));
    });
}

} // namespace bvx
