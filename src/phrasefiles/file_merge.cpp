// Merging another copy of a phrase file into the open file: the copy on disk
// that another program saved while this one had the file open, or a backup
// restored in two steps (compare, then apply).

#include "phrasefiles/file_merge.h"

#include "phrasedata/node_xml.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_texts.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace bvx {

namespace {

// Times closer than a second are the same time (dates of nodes).
bool DiffersBySecond(const QDateTime &a, const QDateTime &b)
{
    // Two missing dates count as equal; one missing date counts as a difference.
    if (!a.isValid() || !b.isValid())
        return a.isValid() != b.isValid();
    // The sign is dropped, so the order of the arguments does not matter: 999 ms apart is the same
    // time, 1000 ms apart is a difference.
    return std::llabs(a.msecsTo(b)) >= 1000;
}

// Dates of variables are compared in their stored text.
bool DateTextDiffers(const QDateTime &a, const QDateTime &b)
{
    // Both dates go through XMLDateText first, so a difference which that text does not show is no
    // difference here.
    return XMLDateText(a) != XMLDateText(b);
}

// Strictly later. A missing b is earlier than every valid date, so with no reference date each
// dated item counts as recent; a missing a is never later.
bool After(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && (!b.isValid() || a > b);
}

// Same treatment of missing dates as After, but an equal time counts too. Classify uses it so that
// a change made at the very moment of the reference is not overlooked.
bool AtOrAfter(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && (!b.isValid() || a >= b);
}

// Counts the siblings before the node: 0 for the first one, and 0 for null as well.
int SiblingPosition(const TCustomQozData *d)
{
    int n = 0;
    for (const TCustomQozData *p = d ? d->PrevData() : nullptr; p; p = p->PrevData())
        ++n;
    return n;
}

// Nodes of a file that take part in a comparison, by ascending id: trash
// folders and their content stay out.
void CollectNodes(TCustomQozFolder *folder, std::vector<std::pair<int, TCustomQozData *>> &out,
                  bool withoutID = false)
{
    // Walks the children in sibling order, so the result is in tree order; Compare sorts it by id
    // afterwards.
    for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData()) {
        if (c->IsTrashFolder())
            continue;
        // A node without a positive id is left out unless withoutID is set, but its children are
        // still visited below.
        if (c->RawID() > 0 || withoutID)
            out.emplace_back(c->RawID(), c);
        // Links are listed but not entered, so content reached through a link is not collected
        // under it.
        if (TCustomQozFolder *f = c->AsFolder(); f && !c->IsFileNode() && !c->IsLink())
            CollectNodes(f, out, withoutID);
    }
}

// A node takes the other's content in place of its own (its triggers too).
void TakeContent(TCustomQozData *To, TCustomQozData *From)
{
    // The node's own triggers, of all kinds, go before Assign brings the other's content; in the
    // reverse order the deletion could hit triggers that Assign had just set.
    if (TriggerSink *sink = Services().triggers)
        sink->DeleteEvents(To, ~TriggerKinds(0), -1);
    To->Assign(From);
}

// Sort key of one item. The fields are compared from top to bottom, so a later one matters only
// when all before it are equal.
struct TOrderKey {
    int Class = 0;
    int Kind = 0;
    int Depth = 0;
    int Position = 0;
    int Index = 0;
};

} // namespace

// Apply takes items from the back, so the list runs opposite to the order of work: variables are
// handled before nodes, and lower kinds before higher ones. Changing this order or the end Apply
// takes from means changing both.
void OrderForApplying(TFileCompareList &List)
{
    std::vector<std::pair<TOrderKey, std::unique_ptr<TFileCompareItem>>> keyed;
    keyed.reserve(List.size());
    for (size_t i = 0; i < List.size(); ++i) {
        TFileCompareItem *it = List[i].get();
        TOrderKey k;
        k.Class = it->IsVariable ? 1 : 0;
        k.Kind = -it->Kind; // higher kinds first
        if (!it->IsVariable && it->Kind < fckOneSide && it->Data2) {
            // Negated so that parents end up nearer the back: depths 1 and 3 give keys -1 and -3,
            // sorted as -3, -1, and the node at depth 1 is applied first. A copied child then
            // finds its folder. Position works alike, so an earlier sibling is there for the next
            // one to be placed after.
            k.Depth = -it->Data2->DataDepthLevel();     // deeper first
            k.Position = -SiblingPosition(it->Data2);   // later siblings first
        } else if (!it->IsVariable && it->Kind == fckOneSide && it->Data1) {
            // Removals run the other way: the deepest nodes lie at the back and are deleted before
            // the folders that hold them. An item for a parent deleted first would leave its
            // children's items with pointers into a removed branch.
            k.Depth = it->Data1->DataDepthLevel();      // shallower first
        }
        // Last tie-break; it makes every key unique, so the result is fully determined by the
        // list's incoming order.
        k.Index = int(i);
        // The item moves out of List here, so the key must be complete by now; List holds empty
        // pointers until the loop at the end refills it.
        keyed.emplace_back(k, std::move(List[i]));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const TOrderKey &x = a.first, &y = b.first;
        return std::tie(x.Class, x.Kind, x.Depth, x.Position, x.Index) <
               std::tie(y.Class, y.Kind, y.Depth, y.Position, y.Index);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        List[i] = std::move(keyed[i].second);
}

// One run of a comparison and what it applies.
class TFileMerger {
public:
    // Neither file is owned. Both must outlive the merger, because the items in List point to
    // nodes and variables of both.
    TFileMerger(TQozFile *Open, TQozFile *Other, bool Internal)
        : F(Open), O(Other), fInternal(Internal) {}

    TQozFile *F; // the open file
    TQozFile *O; // the other copy
    // Set when a second copy is compared and applied in two steps. The other copy then wins over
    // local changes to an item both have, and items are matched by id alone.
    bool fInternal;
    int Mode = MergeModeUndecided;
    // Items of the other copy dated after this count as its recent work. CheckMergeFile sets it
    // before Compare; applying a kept list does not need it.
    QDateTime RefDate;
    TFileCompareList List;

    // Fills List without touching the nodes or variables of either file. Apply then consumes List,
    // which may also come from an earlier comparison.
    void Compare();
    void Apply();

private:
    void Offer(int Kind, TCustomQozData *Open, TCustomQozData *Other);
    void OfferVar(int Kind, TGlobalVariable *Open, TGlobalVariable *Other);
    bool DecideMode();
    bool ParentOnOtherSide(TCustomQozData *D, TQozFile *OtherSide) const;
    // What a difference of nodes or of variables is, and what is done
    // with it: the same rules for both.
    template <class T> void Classify(TFileCompareItem &It, int Kind, T *Open, T *Other) const;

    void ApplyNode(TFileCompareItem &It);
    void ApplyVariable(TFileCompareItem &It);
    TCustomQozData *CopyIn(TCustomQozData *Src, bool KeepID, bool Update, bool Subtree);
    TCustomQozData *Counterpart(TCustomQozData *OtherNode, TCustomQozFolder *Under) const;
    void MoveToOthersPlace(TCustomQozData *D, TCustomQozData *Src);
    void FollowNewID(const QString &OldPath, const QString &NewPath);
    TGlobalVariable *CopyVarIn(TGlobalVariable *Src, bool KeepID);
    void Log(const QString &Text) const { F->LogMessage(Text, 0); }
};

// The choice falls at the first real difference, not at the start: an open file with no content is
// reloaded as a whole instead of being merged item by item. Without any difference Mode stays
// undecided.
bool TFileMerger::DecideMode()
{
    if (Mode == MergeModeUndecided)
        Mode = F->Count() == 0 ? MergeModeReload : MergeModeMerge;
    return Mode == MergeModeMerge;
}

// A node at the top level counts as having its parent on both sides, since the two file nodes
// correspond to each other.
bool TFileMerger::ParentOnOtherSide(TCustomQozData *D, TQozFile *OtherSide) const
{
    TCustomQozFolder *p = D->ParentData();
    if (!p || p->IsFileNode())
        return true;
    return OtherSide->GetDataByID(p->RawID()) != nullptr;
}

// Expects the item's Kind to be set to Kind already and refines it. Kinds other than fckOneSide
// and fckChanged pass through unchanged.
template <class T> void TFileMerger::Classify(TFileCompareItem &It, int Kind, T *Open, T *Other) const
{
    // An item on one side was either added there or deleted on the other, and dates decide. With a
    // reference of 10:00, an item only in the other copy changed at 10:05 is brought in; one last
    // changed at 9:00 was deleted here and stays away. An item only in the open file survives if
    // changed after fLastSessionDate, otherwise it is removed.
    if (Kind == fckOneSide) {
        if (Other && (fInternal || After(Other->ModDate(), RefDate)))
            It.Kind = After(Other->CreateDate(), RefDate) ? fckNewInOther : fckChangedInOther;
        else if (Open && After(Open->ModDate(), F->fLastSessionDate))
            It.Kind = After(Open->CreateDate(), F->fLastSessionDate) ? fckNewInOpen : fckChangedInOpen;
        else
            It.Action = Open ? fcaTakeOther : fcaKeepOpen;
    } else if (Kind == fckChanged) {
        // The open version stands if it was touched since fLastSessionDate; if not, or in an
        // internal comparison, the other version replaces it.
        It.Action = !fInternal && AtOrAfter(Open->ModDate(), F->fLastSessionDate) ? fcaKeepOpen
                                                                                  : fcaTakeOther;
        // Both sides changed. ApplyNode and ApplyVariable do nothing for a conflict of kind
        // fckChanged, so the open version stays unless the item is turned into fckKeepBoth first.
        if (It.Action == fcaKeepOpen && AtOrAfter(Other->ModDate(), RefDate))
            It.Action = fcaConflict;
    }
}

void TFileMerger::Offer(int Kind, TCustomQozData *Open, TCustomQozData *Other)
{
    // Once the mode has become a reload, no more items are gathered, as the whole file will be
    // read again.
    if (Mode != MergeModeUndecided && Mode != MergeModeMerge)
        return;
    TCustomQozData *any = Open ? Open : Other;
    // An id of 0 or less cannot be matched between two files, and trash folders are not merged.
    // One of Open and Other may be null, but not both.
    if (any->RawID() <= 0 || any->IsTrashFolder())
        return;
    if (!DecideMode())
        return;
    auto it = std::make_unique<TFileCompareItem>();
    it->Kind = Kind;
    it->Data1 = Open;
    it->Data2 = Other;
    if (Kind == fckOneSide && !fInternal && !ParentOnOtherSide(any, Open ? O : F))
        return; // the parent's own item carries it
    Classify(*it, Kind, Open, Other);
    it->Decision = Mode;
    // A node in the trash on either side, or one in the open file that refuses changes, is marked
    // as not changeable.
    it->CanChange = !(Open && (Open->IsInTrash() || !Open->CheckCanChange(true, true))) &&
                    !(Other && Other->IsInTrash());
    it->IsVariable = false;
    List.push_back(std::move(it));
}

// Same course as Offer, without the parent and trash checks, because variables have no folders.
void TFileMerger::OfferVar(int Kind, TGlobalVariable *Open, TGlobalVariable *Other)
{
    if (Mode != MergeModeUndecided && Mode != MergeModeMerge)
        return;
    TGlobalVariable *any = Open ? Open : Other;
    if (any->RawID() <= 0 || !DecideMode())
        return;
    auto it = std::make_unique<TFileCompareItem>();
    it->Kind = Kind;
    it->Var1 = Open;
    it->Var2 = Other;
    Classify(*it, Kind, Open, Other);
    it->Decision = Mode;
    it->CanChange = true;
    it->IsVariable = true;
    List.push_back(std::move(it));
}

// Walks both files in id order side by side. With ids 3, 5, 8 here and 3, 6, 8, 9 there, 3 and 8
// are compared as pairs, 5 is offered as only here, 6 as only there, and 9 is left for the loop
// after the main one.
void TFileMerger::Compare()
{
    if (!fInternal)
        Mode = MergeModeUndecided;
    else
        Mode = MergeModeMerge;
    std::vector<std::pair<int, TCustomQozData *>> mine, theirs;
    CollectNodes(F, mine);
    CollectNodes(O, theirs);
    auto byID = [](const auto &a, const auto &b) { return a.first < b.first; };
    // The walk below depends on both lists being in ascending id order; unsorted, equal ids would
    // pass each other and look one-sided.
    std::sort(mine.begin(), mine.end(), byID);
    std::sort(theirs.begin(), theirs.end(), byID);
    size_t j = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (Mode != MergeModeUndecided && Mode != MergeModeMerge)
            break;
        const int id = mine[i].first;
        TCustomQozData *a = mine[i].second;
        // Ids of the other copy that were passed over have no partner in the open file.
        while (j < theirs.size() && theirs[j].first < id)
            Offer(fckOneSide, nullptr, theirs[j++].second);
        if (j < theirs.size() && theirs[j].first == id) {
            TCustomQozData *b = theirs[j++].second;
            // Two nodes created in the two sessions being merged are two
            // nodes even when they were made within the same second: the
            // disk copy cannot hold what this session has not saved yet.
            const bool bothNew = After(a->CreateDate(), F->fLastSessionDate) &&
                                 After(b->CreateDate(), RefDate);
            // Equal ids do not prove the same node, since two programs can hand out the same next
            // number. A different creation time or data type marks two separate nodes, and both
            // are then kept.
            if (!fInternal && (DiffersBySecond(a->CreateDate(), b->CreateDate()) || bothNew ||
                               a->DataType() != b->DataType()))
                Offer(fckSameIDOtherNode, a, b);
            else if (DiffersBySecond(a->ModDate(), b->ModDate()))
                Offer(fckChanged, a, b);
        } else {
            // No partner in the other copy: Classify decides by the dates whether it is new here
            // or was deleted there.
            Offer(fckOneSide, a, nullptr);
        }
    }
    // What remains has ids above the highest one here, or is everything when the open file has no
    // collected nodes.
    for (; j < theirs.size(); ++j) {
        TCustomQozData *b = theirs[j].second;
        // A creation date after either reference marks the node as new. Offer passes fckNewInOther
        // through unchanged, so a node with such a high id is not mistaken for one deleted here.
        const bool recent = After(b->CreateDate(), RefDate) || After(b->CreateDate(), F->fLastFileDate);
        Offer(recent ? fckNewInOther : fckOneSide, nullptr, b);
        // Offer's own parent check covers only fckOneSide, so it is made up for here. The last
        // item is tested first, because Offer may have added nothing for this node.
        if (recent && !List.empty() && List.back()->Data2 == b && List.back()->Kind == fckNewInOther &&
            !fInternal && !ParentOnOtherSide(b, F))
            List.pop_back(); // the new parent's item carries it
    }
    // Variables, matched by id.
    auto vi = F->fVIDs.constBegin();
    // The same side-by-side walk as for nodes; it relies on fVIDs being iterated by ascending id.
    auto vj = O->fVIDs.constBegin();
    while (vi != F->fVIDs.constEnd()) {
        while (vj != O->fVIDs.constEnd() && vj.key() < vi.key())
            OfferVar(fckOneSide, nullptr, (vj++).value());
        if (vj != O->fVIDs.constEnd() && vj.key() == vi.key()) {
            TGlobalVariable *a = vi.value(), *b = vj.value();
            // For variables a different creation date alone tells two separate ones with the same
            // id apart.
            if (!fInternal && DateTextDiffers(a->CreateDate(), b->CreateDate()))
                OfferVar(fckSameIDOtherNode, a, b);
            else if (DateTextDiffers(a->ModDate(), b->ModDate()))
                OfferVar(fckChanged, a, b);
            ++vj;
        } else {
            OfferVar(fckOneSide, vi.value(), nullptr);
        }
        ++vi;
    }
    for (; vj != O->fVIDs.constEnd(); ++vj) {
        TGlobalVariable *b = vj.value();
        // The same two references as for nodes past the last id here; no parent has to be
        // considered.
        const bool recent = After(b->CreateDate(), RefDate) || After(b->CreateDate(), F->fLastFileDate);
        OfferVar(recent ? fckNewInOther : fckOneSide, nullptr, b);
    }
}

// Finds the open file's node with the same id, but only if it lies directly in the given folder;
// elsewhere it cannot serve as a neighbour for an insertion.
TCustomQozData *TFileMerger::Counterpart(TCustomQozData *OtherNode, TCustomQozFolder *Under) const
{
    if (!OtherNode)
        return nullptr;
    TCustomQozData *d = F->GetDataByID(OtherNode->RawID());
    return d && d->ParentData() == Under ? d : nullptr;
}

// Brings a node of the other copy into the open file and returns the node there, or null on
// failure. KeepID gives it the source's id, Update lets an existing node with that id take the
// content instead of adding a second one, and Subtree brings the children too.
TCustomQozData *TFileMerger::CopyIn(TCustomQozData *Src, bool KeepID, bool Update, bool Subtree)
{
    TCustomQozFolder *srcParent = Src->ParentData();
    TCustomQozFolder *parent = nullptr;
    if (!srcParent || srcParent->IsFileNode()) {
        parent = F;
    } else {
        TCustomQozData *p = F->GetDataByID(srcParent->RawID());
        // A missing folder is created first, recursively up to the top level. It keeps its id, so
        // that later items find it, and comes without its other children.
        if (!p)
            p = CopyIn(srcParent, true, false, false);
        parent = p && !p->IsFileNode() ? p->AsFolder() : nullptr;
        // The id alone might lead to another folder that happens to have the same number; the
        // creation date must match as well, or the node would land in a foreign folder.
        if (!parent || XMLDateText(p->CreateDate()) != XMLDateText(srcParent->CreateDate())) {
            Log(QStringLiteral("Merge: failed to add data: %1 [%2]")
                    .arg(Src->Description())
                    .arg(Src->RawID()));
            return nullptr;
        }
    }
    TCustomQozData *result = nullptr;
    if (Update) {
        if (TCustomQozData *existing = F->GetDataByID(Src->RawID()); existing && !existing->IsFileNode()) {
            TakeContent(existing, Src);
            result = existing;
            // An item this file moved to the trash comes back to its place.
            if (existing->IsInTrash() && !Src->IsInTrash())
                MoveToOthersPlace(existing, Src);
        }
    }
    if (!result) {
        // The place is found through the neighbours: after the counterpart of the previous sibling
        // or, if that one is missing here and the next is present, before the next. If the other
        // copy has A, B, C and only C is here, B goes before C.
        TCustomQozData *prevC = Counterpart(Src->PrevData(), parent);
        TCustomQozData *nextC = Counterpart(Src->NextData(), parent);
        if (Src->PrevData() && !prevC && nextC)
            result = parent->InsertNewBefore(nextC, Src->DataType(), Src->Description(), QString(), false);
        else
            result = parent->InsertNew(prevC, Src->DataType(), Src->Description(), QString(), false);
        if (!result) {
            Log(QStringLiteral("Merge: failed to add data: %1 [%2]")
                    .arg(Src->Description())
                    .arg(Src->RawID()));
            return nullptr;
        }
        result->Assign(Src);
        // Set after Assign, so the source's id is the one that stays. Without KeepID the source's
        // id is not forced on the copy.
        if (KeepID)
            result->SetID(Src->RawID());
        Log(QStringLiteral("Merge: New item added: %1 [%2]")
                .arg(result->Description())
                .arg(result->RawID()));
    }
    if (Subtree) {
        // Children keep their ids and update nodes that already exist, so a child moved or present
        // elsewhere in the open file is not doubled. Links are not entered and trash folders are
        // skipped.
        if (TCustomQozFolder *sf = Src->AsFolder(); sf && !Src->IsLink())
            for (TCustomQozData *c = sf->FirstChild(); c; c = c->NextData())
                if (!c->IsTrashFolder())
                    CopyIn(c, true, true, true);
    }
    return result;
}

// Gives a node of the open file the folder and neighbours that its source has in the other copy.
// It leaves the node alone if it already stands there or if no usable target is found.
void TFileMerger::MoveToOthersPlace(TCustomQozData *D, TCustomQozData *Src)
{
    TCustomQozFolder *sp = Src->ParentData(), *dp = D->ParentData();
    auto idOf = [](TCustomQozData *n) { return n ? n->RawID() : 0; };
    // Two top-level nodes share a parent although the file nodes are different objects; below that
    // the parents' ids decide.
    const bool sameParent = sp && dp && (sp->IsFileNode() ? dp->IsFileNode() : idOf(sp) == idOf(dp));
    // One agreeing neighbour is enough to stay: if the other copy has A, B, C and this file X, B,
    // C, then B still stands before C and is not moved. Being first or last on both sides counts
    // as agreement.
    if (sameParent &&
        ((!Src->PrevData() && !D->PrevData()) || (Src->PrevData() && D->PrevData() && idOf(Src->PrevData()) == idOf(D->PrevData())) ||
         (!Src->NextData() && !D->NextData()) || (Src->NextData() && D->NextData() && idOf(Src->NextData()) == idOf(D->NextData()))))
        return;
    TCustomQozFolder *target = nullptr;
    if (!sp || sp->IsFileNode()) {
        target = F;
    } else if (TCustomQozData *p = F->GetDataByID(sp->RawID()); p && !p->IsFileNode()) {
        target = p->AsFolder();
    }
    // Moving a node into itself or below itself would cut the branch off from the tree.
    if (!target || target == D || target->IsChildOf(D)) {
        Log(QStringLiteral("Merge Error: Wrong parent data!"));
        return;
    }
    TCustomQozData *prevC = Counterpart(Src->PrevData(), target);
    TCustomQozData *nextC = Counterpart(Src->NextData(), target);
    // The node cannot be placed relative to itself; once removed it would no longer be a valid
    // anchor.
    if (prevC == D || nextC == D)
        return;
    // The checks that can refuse the move come before this, so the node is not taken out without a
    // target to go to.
    D->ParentData()->Remove(D);
    if (prevC || !nextC)
        target->InsertAfter(prevC, D, false, true, false);
    else
        target->InsertBefore(nextC, D, false, true);
    Log(QStringLiteral("Merge: Item moved: %1 [%2]").arg(D->Description()).arg(D->RawID()));
}

// Called after an open node has given up its id to a node of the other copy. OldPath now leads to
// that other node, so references meant for the open node must be turned to NewPath.
void TFileMerger::FollowNewID(const QString &OldPath, const QString &NewPath)
{
    std::vector<std::pair<int, TCustomQozData *>> nodes;
    // Nodes still without an id are included, as they may hold references too.
    CollectNodes(F, nodes, true);
    for (auto &[id, n] : nodes) {
        // Only nodes changed after fLastSessionDate are rewritten; in the others the old path
        // still means the node of the other copy.
        if (!After(n->ModDate(), F->fLastSessionDate))
            continue;
        if (n->IsLink()) {
            if (n->GetLinkPath() == OldPath)
                n->UpdateLinkPath(NewPath);
        } else if (auto *p = dynamic_cast<TQozPhrase *>(n)) {
            const QString plain = p->GetPlainText(false);
            // The plain text decides whether a phrase is touched at all; the stored rich text then
            // gets the same replacement on its UTF-8 bytes, so both forms name the same target.
            if (plain.contains(OldPath)) {
                QString changed = plain;
                changed.replace(OldPath, NewPath);
                const QByteArray rich = p->StoredRichText();
                QByteArray newRich = rich;
                newRich.replace(OldPath.toUtf8(), NewPath.toUtf8());
                p->SetData(changed, newRich, p->NewRichFormat(), false, {}, {}, nullptr, nullptr, {});
            }
        }
    }
}

void TFileMerger::ApplyNode(TFileCompareItem &It)
{
    switch (It.Kind) {
    case fckSameIDOtherNode: {
        // Must be read before SetID below, since the path is needed as it was under the old id.
        const QString oldPath = It.Data1->GetUniqueDataPath();
        // The other node comes in as an additional one under the shared id. The open node gets a
        // new id only after that succeeded, so a failed copy leaves it as it was.
        if (!CopyIn(It.Data2, true, false, true))
            return;
        It.Data1->SetID(F->NewID(It.Data1));
        Log(QStringLiteral("Merge: Item got new ID: %1 [%2]")
                .arg(It.Data1->Description())
                .arg(It.Data1->RawID()));
        FollowNewID(oldPath, It.Data1->GetUniqueDataPath());
        break;
    }
    case fckNewInOther:
    case fckChangedInOther:
        CopyIn(It.Data2, true, true, true);
        break;
    // With any action but fcaTakeOther the open version stays as it is, and so does its place.
    case fckChanged:
        if (It.Action == fcaTakeOther) {
            TakeContent(It.Data1, It.Data2);
            Log(QStringLiteral("Merge: Item modified: %1 [%2]")
                    .arg(It.Data1->Description())
                    .arg(It.Data1->RawID()));
            MoveToOthersPlace(It.Data1, It.Data2);
        }
        break;
    case fckKeepBoth: {
        // The copy does not take over the id, since the open version keeps it, and children are
        // not doubled.
        TCustomQozData *n = CopyIn(It.Data2, false, false, false);
        if (!n)
            return;
        n->SetCreateDate(QDateTime::currentDateTimeUtc());
        n->SetModDate(It.Data1->CreateDate());
        // CheckMergeFile has already set fLastEditUser from the other copy, so the name shows who
        // edited that version last. The description is cut to 128 characters before user and time
        // are added.
        n->SetDescription(It.Data2->Description().left(128) + u'_' + F->fLastEditUser + u'_' +
                          QLocale::system().toString(QDateTime::currentDateTime(),
                                                     QLocale::ShortFormat));
        Log(QStringLiteral("Merge: both versions kept: %1 [%2]").arg(n->Description()).arg(n->RawID()));
        break;
    }
    case fckOneSide:
        // Classify leaves this kind on an open node only when it was not changed after
        // fLastSessionDate, so it was deleted in the other copy. An item with Data2 alone was
        // deleted here, and nothing is done.
        if (It.Data1) {
            Log(QStringLiteral("Merge: Item removed: %1 [%2]")
                    .arg(It.Data1->Description())
                    .arg(It.Data1->RawID()));
            It.Data1->Delete(false);
            It.Data1 = nullptr;
        }
        break;
    // Items that are new or changed in the open file need no work: they are in place already.
    default:
        break;
    }
}

TGlobalVariable *TFileMerger::CopyVarIn(TGlobalVariable *Src, bool KeepID)
{
    QString name = Src->Name();
    // Names must be unique in the file. If "addr" is taken, "addr2" is tried, then "addr3"; the
    // base is cut to 28 characters to leave room for the number.
    if (F->GetVar(name)) {
        for (int n = 2;; ++n) {
            const QString candidate = Src->Name().left(28) + QString::number(n);
            if (!F->GetVar(candidate)) {
                name = candidate;
                break;
            }
        }
    }
    TGlobalVariable *v = F->NewVar(name);
    if (!v)
        return nullptr;
    v->SetData(Src->PlainText(), Src->RichText(), false);
    v->SetComment(Src->Comment());
    v->SetSingleMacroName(Src->SingleMacroName());
    // The dates come after the setters, so the copy ends with the source's dates whatever the
    // setters do to them.
    v->fCreateDate = Src->CreateDate();
    v->fModDate = Src->ModDate();
    if (KeepID)
        v->SetID(Src->RawID());
    else
        v->ID();
    // A variable kept in a database is written at once, after its content, dates and id are
    // complete.
    if (v->IsSQL())
        F->SaveVariable(v);
    Log(QStringLiteral("Merge: New item added: %1 [%2]").arg(v->Name()).arg(v->RawID()));
    return v;
}

void TFileMerger::ApplyVariable(TFileCompareItem &It)
{
    switch (It.Kind) {
    case fckSameIDOtherNode: {
        TGlobalVariable *open = It.Var1;
        // Unlike with nodes, the open variable leaves the id before the copy takes it, so the two
        // do not share it even for a moment.
        open->SetID(F->NewVariableID(open));
        if (!CopyVarIn(It.Var2, true))
            return;
        // The renumbered variable counts as created now, so its dates differ from those of the
        // variable that took over its id.
        open->fCreateDate = QDateTime::currentDateTimeUtc();
        open->fModDate = open->fCreateDate;
        Log(QStringLiteral("Merge: Item got new ID: %1 [%2]").arg(open->Name()).arg(open->RawID()));
        break;
    }
    case fckNewInOther:
    case fckChangedInOther:
        // If the id exists here by now, the item becomes a plain replacement and is run again.
        // This goes one level deep, since fckChanged does not call back.
        if (TGlobalVariable *v = F->GetVariableByID(It.Var2->RawID())) {
            It.Var1 = v;
            It.Kind = fckChanged;
            It.Action = fcaTakeOther;
            ApplyVariable(It);
        } else {
            CopyVarIn(It.Var2, true);
        }
        break;
    case fckKeepBoth: {
        TGlobalVariable *v = CopyVarIn(It.Var2, false);
        if (!v)
            return;
        v->fCreateDate = QDateTime::currentDateTimeUtc();
        // The second version is dated by the creation of the open variable, in the same way as for
        // nodes.
        v->fModDate = It.Var1->CreateDate();
        Log(QStringLiteral("Merge: both versions kept: %1 [%2]").arg(v->Name()).arg(v->RawID()));
        break;
    }
    case fckChanged:
        if (It.Action == fcaTakeOther) {
            TGlobalVariable *v = It.Var1;
            v->SetData(It.Var2->PlainText(), It.Var2->RichText(), false);
            v->SetComment(It.Var2->Comment());
            v->SetSingleMacroName(It.Var2->SingleMacroName());
            // The dates of the other version are taken too, so the next comparison finds both
            // sides equal.
            v->fCreateDate = It.Var2->CreateDate();
            v->fModDate = It.Var2->ModDate();
            if (v->IsSQL())
                F->SaveVariable(v);
            Log(QStringLiteral("Merge: Item modified: %1 [%2]").arg(v->Name()).arg(v->RawID()));
        }
        break;
    case fckOneSide:
        if (It.Var1) {
            // Logged before the deletion, while the name and id can still be read from the
            // variable.
            Log(QStringLiteral("Merge: Item removed: %1 [%2]").arg(It.Var1->Name()).arg(It.Var1->RawID()));
            F->DeleteVar(It.Var1->Name());
            It.Var1 = nullptr;
        }
        break;
    default:
        break;
    }
}

// Empties List while working, so a caller that wants to know whether there was anything to apply
// must ask before the call.
void TFileMerger::Apply()
{
    OrderForApplying(List);
    DataModelFlags &flags = Flags();
    // Both switches are put back to their earlier values below, not simply cleared, because the
    // caller may have set them already.
    const bool oldSuppress = flags.SuppressModified, oldImport = flags.DataImporting;
    flags.SuppressModified = true;
    flags.DataImporting = true;
    try {
        while (!List.empty()) {
            // The item leaves the list before it is applied and is freed at the end of the round.
            std::unique_ptr<TFileCompareItem> it = std::move(List.back());
            List.pop_back();
            if (it->IsVariable)
                ApplyVariable(*it);
            else
                ApplyNode(*it);
        }
    } catch (const std::exception &e) {
        // An error ends the run: changes already made stay, the remaining items are not applied,
        // and the steps below still restore the switches and tell the main window.
        Log(QStringLiteral("Merge failed: ") + QString::fromUtf8(e.what()));
    }
    flags.SuppressModified = oldSuppress;
    flags.DataImporting = oldImport;
    F->SetVarsChanged(true);
    if (FileServices().AfterMergeHook)
        FileServices().AfterMergeHook(F);
}

// ---------------------------------------------------------------- TQozFile

namespace {

// Puts an unreadable disk copy aside before this program's save replaces it:
// "<name>.unreadable-<date>" beside it, never over an existing file.
QString KeepUnreadableCopy(const QString &Path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // The first name has no number, then "-1" to "-99" follow. After 100 taken names the result is
    // empty, which stands for nothing kept.
    for (int n = 0; n < 100; ++n) {
        const QString target = Path + QStringLiteral(".unreadable-") + stamp +
                               (n ? QStringLiteral("-%1").arg(n) : QString());
        const QByteArray native = QFile::encodeName(target);
        // O_EXCL makes the check and the creation one step, so a file that appears meanwhile is
        // not overwritten. The copy can be read and written by its owner alone.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A taken name leads to the next one; any other error would hit the next name as well,
            // so it ends the attempt.
            if (errno == EEXIST)
                continue;
            return {};
        }
        QFile in(Path);
        bool ok = in.open(QIODevice::ReadOnly);
        while (ok) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty())
                break;
            // A write that stores fewer bytes than asked counts as a failure.
            ok = ::write(fd, chunk.constData(), size_t(chunk.size())) == chunk.size();
        }
        // close stands on the left so that it runs even after a failure; its own error can be the
        // first sign that data was not stored.
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            // No partial copy is left behind to be taken for a full one.
            QFile::remove(target);
            return {};
        }
        return target;
    }
    return {};
}

} // namespace

// With Internal false it merges in one go, and true means changes were applied. With Internal
// true, stage 0 compares and keeps the result, true meaning differences were found, and stage 1
// applies it. An empty SecondFile stands for this file's own location.
bool TQozFile::CheckMergeFile(const QDateTime &AFileDate, const QString &SecondFile, bool Internal,
                              int InternalStage)
{
    if (fFileType != ftLocal)
        return false;
    const bool stage1 = Internal && InternalStage == 1;
    // Stage 1 needs the result of a comparison; without one, or after it was applied, there is
    // nothing to do.
    if (stage1 && (!fInternalMergeFile || !fInternalMergeList))
        return false;
    if (!stage1 && (IsSpecialFile() || !Main()))
        return false;
    TMainFile *main = Main();
    const DataModelFlags savedFlags = Flags();
    // Puts Merging back on each way out, including exceptions; the other switches are not touched.
    struct FlagsBack {
        bool merging;
        ~FlagsBack() { Flags().Merging = merging; }
    } flagsBack{savedFlags.Merging};

    // Declared before merger, so it is destroyed after it: the merger's items point to nodes of
    // this copy.
    std::unique_ptr<TQozFile> other;
    TFileMerger *mergerPtr = nullptr;
    std::unique_ptr<TFileMerger> merger;
    if (!stage1) {
        const QString path = SecondFile.isEmpty() ? LocalLocation() : SecondFile;
        if (SecondFile.isEmpty()) {
            const QFileInfo info(path);
            // No file or an empty one on disk has nothing to merge.
            if (!info.exists() || !info.isFile() || info.size() == 0)
                return false;
            const QDateTime diskDate =
                AFileDate.isValid() ? AFileDate.toUTC() : info.lastModified().toUTC();
            // The disk still holds the state this file last knew, so no other program has saved
            // since.
            if (fLastFileDate.isValid() && diskDate == fLastFileDate)
                return false;
            if (!HasWritePermission(path))
                return false;
            // Without unsaved changes here there is nothing to merge: the disk copy is simply
            // loaded. The result is false, as no differences were applied.
            if (!fModified) {
                LoadFile(false);
                fModified = false;
                return false;
            }
        }
        if (main)
            Fire(main->Events.OnStartSync, this);
        // Fires OnEndSync on every way out of a one-step merge, to match OnStartSync. After an
        // internal comparison the event comes from stage 1 or CloseFileCompare, so one of them has
        // to follow.
        struct EndSync {
            TQozFile *f;
            TMainFile *main;
            bool internal;
            ~EndSync()
            {
                if (main && !internal)
                    Fire(main->Events.OnEndSync, f);
            }
        } endSync{this, main, Internal};
        other = std::make_unique<TQozFile>(nullptr, nullptr, nullptr, QString(), QString());
        // Set before loading, so the loader already sees that this is a copy for a merge.
        other->fMergeCopy = true;
        other->SetLocationPath(path);
        bool loaded = false;
        try {
            loaded = other->LoadLocalFile();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Merge: the other copy was not read: ") + QString::fromUtf8(e.what()), 1);
            loaded = false;
        }
        if (!loaded || (other->BlockReason() != brNone && other->BlockReason() != brNotLoaded)) {
            // A wrong password does not mean damage, so that case is left alone, and so is a
            // second file named by the caller, which this file's save does not replace.
            if (SecondFile.isEmpty() && other->BlockReason() != brWrongPassword) {
                // The copy on disk is no phrase file this program reads: keep
                // it before this file's save writes over it, and say so.
                const QString kept = KeepUnreadableCopy(path);
                const QString text =
                    FormatText(6000, kept.isEmpty() ? path : kept,
                               "The file on disk could not be read as a phrase file; it was kept as %s before saving over it.");
                LogMessage(QStringLiteral("Merge: the copy on disk is unreadable (%1), kept as: %2")
                               .arg(other->LastXMLError(), kept),
                           1);
                if (FileServices().ShowError)
                    FileServices().ShowError(TranslateStr(825), text);
            }
            return false;
        }
        // An empty copy would make every unchanged item here look deleted.
        if (other->Count() == 0 && other->VariableCount() == 0)
            return false;
        // Ids can be compared only between copies of the same file; in another file the same
        // numbers stand for unrelated items.
        if (other->GetFileGUID() != GetFileGUID())
            return false;
        // Both sides go on from the higher counter: with 120 here and 135 there, both use 135, and
        // a node given a new id during the merge does not meet one of the other copy.
        fNextID = std::max(fNextID, other->fNextID);
        other->fNextID = fNextID;
        fNextVID = std::max(fNextVID, other->fNextVID);
        merger = std::make_unique<TFileMerger>(this, other.get(), Internal);
        if (fCacheLoaded) {
            // For a file loaded from its cache the old session date becomes the reference for the
            // other copy, and that copy's last edit becomes the limit for changes here. RefDate
            // must be read before fLastSessionDate is replaced.
            merger->RefDate = fLastSessionDate;
            fLastSessionDate = other->fLastEditDate;
        } else {
            merger->RefDate = other->fLastEditDate;
        }
        fLastEditUser = other->fLastEditUser;
        fLastEditDeviceName = other->fLastEditDeviceName;
        fLastEditDeviceType = other->fLastEditDeviceType;
        Flags().Merging = true;
        merger->Compare();
        if (Internal) {
            // Kept until ApplyFileChanges or CloseFileCompare.
            fInternalMergeList = std::make_unique<TFileCompareList>(std::move(merger->List));
            // The kept items point into this copy, so both are stored together and must be
            // released together.
            fInternalMergeFile = std::move(other);
            endSync.main = nullptr;
            return !fInternalMergeList->empty();
        }
        // The open file has no content while the copy has some, so the disk file is loaded as a
        // whole.
        if (merger->Mode == MergeModeReload) {
            LoadFile(false);
            fModified = false;
            return false;
        }
        mergerPtr = merger.get();
        if (!mergerPtr->List.empty()) {
            if (FileServices().CompareDialogHook) {
                // If the window answers no, nothing is applied, and the temporary copy is released
                // on return.
                if (!FileServices().CompareDialogHook(mergerPtr->List, other.get(), mergerPtr->RefDate,
                                                      fLastSessionDate))
                    return false;
            } else {
                // Without the comparison window every conflict keeps both versions.
                for (auto &it : mergerPtr->List)
                    if (it->IsConflict())
                        it->Kind = fckKeepBoth;
            }
        }
        // Password settings follow the newer side.
        if (XMLDateText(fPwdDate) != XMLDateText(other->fPwdDate) && After(fLastFileDate, fPwdDate)) {
            // Reached when the password dates differ and this file's password date lies before
            // fLastFileDate, so the settings were not changed here since then. All four values
            // move together.
            fPwdOnLoad = other->fPwdOnLoad;
            fPwdOnOpen = other->fPwdOnOpen;
            fPwdOnView = other->fPwdOnView;
            fPwdDate = other->fPwdDate;
        }
        // Asked before Apply, which empties the list.
        const bool changed = !mergerPtr->List.empty();
        if (changed) {
            mergerPtr->Apply();
            // The merged state exists only in memory until the next save.
            fModified = true;
        }
        return changed;
    }

    // Stage 1: apply what the comparison kept.
    std::unique_ptr<TQozFile> kept = std::move(fInternalMergeFile);
    // Both members are empty from here on, so a second call for stage 1 returns false. The locals
    // release the list before the copy its items point to.
    std::unique_ptr<TFileCompareList> list = std::move(fInternalMergeList);
    // Compare is not run again, so RefDate and Mode stay at their defaults, which Apply does not
    // read.
    TFileMerger apply(this, kept.get(), true);
    apply.List = std::move(*list);
    const bool changed = !apply.List.empty();
    Flags().Merging = true;
    if (changed) {
        apply.Apply();
        fModified = true;
    }
    // Closes the sync that the comparison opened with OnStartSync.
    if (main)
        Fire(main->Events.OnEndSync, this);
    return changed;
}

// The file keeps ownership of the list. The pointer holds until ApplyFileChanges, CloseFileCompare
// or the next call. It is null when no comparison took place, and an empty list means there were
// no differences.
TFileCompareList *TQozFile::GetFileChanges(const QString &SecondFile)
{
    // The list goes before the file whose nodes its items point to.
    fInternalMergeList.reset();
    fInternalMergeFile.reset();
    CheckMergeFile(QDateTime(), SecondFile, true, 0);
    return fInternalMergeList.get();
}

// Uses up the result of GetFileChanges; false when none is kept or its list was empty.
bool TQozFile::ApplyFileChanges()
{
    if (fFileType == ftSQL)
        return false;
    return CheckMergeFile(QDateTime(), QString(), true, 1);
}

void TQozFile::CloseFileCompare()
{
    // An error while clearing the list is logged, so that the copy is still released and OnEndSync
    // still fires.
    try {
        fInternalMergeList.reset();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Clear changes failed: ") + QString::fromUtf8(e.what()), 1);
    }
    fInternalMergeFile.reset();
    if (TMainFile *main = Main())
        Fire(main->Events.OnEndSync, this);
}

} // namespace bvx
