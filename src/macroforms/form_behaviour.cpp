// The fill-in form's reactions while it is open: visibility groups, the
// relayout after they change, the focus on opening and the required check.
#include "macroforms/check_combo_box.h"
#include "macroforms/form_field_builder.h"
#include "macroforms/form_field_controls.h"
#include "macroforms/form_window.h"

#include "foundation/logger.h"
#include "macros/text_macros.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "platform/ipc/window_messages.h"
#include "ui/balloons.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QDesktopServices>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>

namespace bvx
{

// The message is posted, not sent, so the form handles it after the caller has returned and not in
// the middle of a field's own change handling. Without a form or a window handle the message is
// dropped.
void TFormScrollBox::PostToForm(unsigned Msg, uintptr_t WParam)
{
    if (fForm && fForm->Handle())
        PostWindowMessage(fForm->Handle(), Msg, WParam, 0);
}

// Group states are updated before the preview message goes out. The index travels as p + 1, so the
// first field arrives as 1 and a lookup that gave -1 arrives as 0. A box with fRootCtrl set tells
// its owner through OnChange instead of posting a preview.
void TFormScrollBox::FieldChanged(QWidget *Control)
{
    const int p = IndexOfControl(Control);
    if (UpdateVisGroupsFrom(Control, p, false))
        PostToForm(kFormRelayoutMessage, 0);
    if (!fRootCtrl)
        PostToForm(kFormPreviewMessage, uintptr_t(p + 1));
    else if (OnChange)
        OnChange();
}

// Names and States are filled in step, so states[i] belongs to names[i]. Edits and memos give one
// name, on while they hold text; list-like fields give one name per entry. The doubled "&" is part
// of the key: a combo entry "A & B" is stored as "A && B", and a dependent field must list that
// spelling to match.
QStringList TFormScrollBox::GroupNamesOf(QWidget *Control, int Type, QList<bool> &States) const
{
    QStringList names;
    States.clear();
    switch (Type) {
    case 2:
        names << static_cast<TFormEditEx *>(Control)->HelpKeyword;
        States << !static_cast<TFormEditEx *>(Control)->text().isEmpty();
        break;
    case 3:
        names << static_cast<TFormMemoEx *>(Control)->HelpKeyword;
        States << !static_cast<TFormMemoEx *>(Control)->toPlainText().isEmpty();
        break;
    case 4:
    case 14: {
        auto *b = static_cast<QAbstractButton *>(Control);
        QString caption = b->text();
        names << caption.replace(u'&', QLatin1String("&&"));
        States << b->isChecked();
        break;
    }
    case 5: {
        auto *g = static_cast<TRadioGroup *>(Control);
        const QStringList items = g->Items();
        for (int i = 0; i < items.size(); ++i) {
            names << QString(items[i]).replace(u'&', QLatin1String("&&"));
            States << (g->ItemIndex() == i);
        }
        break;
    }
    case 6: {
        auto *c = static_cast<QComboBox *>(Control);
        for (int i = 0; i < c->count(); ++i) {
            names << QString(c->itemText(i)).replace(u'&', QLatin1String("&&"));
            // An editable combo can keep its index while other text is typed, so the text must
            // match too. With entry "Red" selected and "Redd" typed, no group is on.
            States << (c->currentIndex() == i && (!c->isEditable() || c->currentText() == c->itemText(i)));
        }
        break;
    }
    case 13: {
        auto *c = static_cast<TCheckComboBox *>(Control);
        for (int i = 0; i < c->Items().size(); ++i) {
            names << QString(c->Items()[i]).replace(u'&', QLatin1String("&&"));
            States << c->GetChecked(i);
        }
        break;
    }
    case 15: {
        auto *g = static_cast<TCheckGroup *>(Control);
        for (int i = 0; i < g->ItemCount(); ++i) {
            names << QString(g->Items(i)->text()).replace(u'&', QLatin1String("&&"));
            States << g->Items(i)->isChecked();
        }
        break;
    }
    // Other types yield no names, so they switch no group.
    default:
        break;
    }
    return names;
}

// Returns true when a stored group state really changed, which the callers use to decide on a
// relayout. Moving a combo from "Yes" to "No" switches "Yes" off and "No" on and gives true;
// running it again gives false.
bool TFormScrollBox::UpdateVisGroupsFrom(QWidget *Control, int APos, bool OnlyWhenVisible)
{
    if (!fForm || fForm->IgnoreVisibility())
        return false;
    if (APos < 0)
        APos = IndexOfControl(Control);
    if (APos < 0 || !ControlSetsVis[APos])
        return false;
    // A hidden field counts as off in its groups whatever it contains, so fields that depend on it
    // disappear as well.
    const bool v = OuterVisible(APos);
    if (OnlyWhenVisible && !v)
        return false;
    QList<bool> states;
    const QStringList names = GroupNamesOf(Controls[APos], ControlTag(Controls[APos]), states);
    bool changed = false;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        const bool on = v && states[i];
        // A group not stored yet compares as off, so a first "off" is neither inserted nor
        // reported as a change.
        if (fForm->VisGroups.value(names[i], false) != on) {
            fForm->VisGroups.insert(names[i], on);
            changed = true;
        }
    }
    return changed;
}

// The groups of a field are alternatives: one that is on is enough to show it. Control is the
// outer widget that is shown or hidden, while Controls[APos] is the field whose own groups are
// refreshed.
bool TFormScrollBox::UpdateVisibility(QWidget *Control, int APos)
{
    if (fForm && fForm->IgnoreVisibility())
        return true;
    if (ControlVisGroups[APos].isEmpty()) {
        Control->show();
        return true;
    }
    for (const QString &g : ControlVisGroups[APos]) {
        // A group that no field has switched on yet is missing from the map and counts as off.
        if (!fForm || !fForm->VisGroups.contains(g))
            continue;
        const bool on = fForm->VisGroups.value(g);
        // An off group may hide the field before a later one shows it again. With A off and B on,
        // a visible field is hidden at A, shown at B and its groups are worked out anew.
        if (on != !Control->isHidden()) {
            Control->setVisible(on);
            if (on) {
                if (auto *area = qobject_cast<TFormScrollBox *>(Controls[APos]))
                    area->RefreshVisGroups();
                else
                    UpdateVisGroupsFrom(Controls[APos], APos, false);
            }
        }
        if (on)
            return true;
    }
    Control->hide();
    return false;
}

void TFormScrollBox::RefreshVisGroups()
{
    bool changed = false;
    // The call stands before "|| changed" on purpose. The other way round, the first change would
    // short-circuit the rest and leave later fields' groups stale. One message then covers the
    // whole box.
    for (int i = 0; i < ControlCount; ++i)
        if (Controls[i] && !ControlDuplicate[i])
            changed = UpdateVisGroupsFrom(Controls[i], i, false) || changed;
    if (changed)
        PostToForm(kFormRelayoutMessage, 0);
}

// Stacks the visible fields from top to bottom and returns the height they need. A nested box is
// laid out first, because its new height decides where the next field starts.
int TFormScrollBox::Relayout()
{
    const TFormMetrics &m = FormMetrics();
    verticalScrollBar()->setValue(0);
    int y = m.FormMargin + (fRootCtrl ? m.FormMargin : 0);
    // 99 is neither 4 nor 14, so the first field is not pulled upwards.
    int prevType = 99;
    for (int i = 0; i < ControlCount; ++i) {
        if (ControlDuplicate[i] || !Controls[i])
            continue;
        QWidget *o = GetOuterControl(i);
        if (ControlTag(Controls[i]) == 7)
            continue;
        const bool was = !o->isHidden();
        UpdateVisibility(o, i);
        const bool now = !o->isHidden();
        if (now) {
            const int type = ControlTag(Controls[i]);
            if (auto *area = qobject_cast<TFormScrollBox *>(Controls[i]))
                area->SetContentHeight(area->Relayout());
            // y already includes a full margin below the previous field. With a margin of 8, a
            // type 4 or 14 field follows another at a gap of 2, and a field of another type
            // follows at 4.
            if (prevType == 4 || prevType == 14)
                y = (type == 4 || type == 14) ? y - m.FormMargin + m.FormMargin / 4 : y - m.FormMargin / 2;
            o->move(m.FormMargin, y);
            y = o->y() + o->height() + m.FormMargin;
            prevType = type;
        }
        // Done inside the loop so that fields further down already see the new group states in
        // this pass.
        if (was != now)
            UpdateVisGroupsFrom(Controls[i], i, false);
    }
    Bottom = y;
    SetContentHeight(y);
    return y;
}

// Fields follow the root parent's width unless they carry a positive FixedWidth. With a width of
// 400 and a margin of 8 they become 384 wide; 20 is the lower limit for a very narrow form.
void TFormScrollBox::FitFieldWidths()
{
    const TFormMetrics &m = FormMetrics();
    const int client = RootParent()->width();
    for (int i = 0; i < ControlCount; ++i) {
        if (ControlDuplicate[i] || !Controls[i])
            continue;
        QWidget *f = Controls[i];
        QWidget *o = GetOuterControl(i);
        const int fixed = f->property("FixedWidth").isValid() ? f->property("FixedWidth").toInt() : -1;
        if (o != f) {
            o->setFixedWidth(std::max(client - 2 * m.FormMargin, 20));
            if (fixed <= 0)
                f->resize(o->width(), f->height());
            PlaceClipButton(f);
            // Direct children only, so labels deeper inside a nested box keep the width set for
            // them there.
            for (QLabel *l : o->findChildren<QLabel *>(QStringLiteral("FieldLabel"), Qt::FindDirectChildrenOnly))
                l->setFixedWidth(fixed > 0 ? fixed : o->width());
        } else if (fixed <= 0) {
            f->resize(std::max(client - 2 * m.FormMargin, 20), f->height());
        }
    }
}

// ActiveControl is passed by reference through nested boxes, so the first suitable visible field
// in order wins and a control set beforehand is kept. The walk still goes on to the end, to clear
// the selection in the other combos' edit lines.
void TFormScrollBox::ResetFocus(QWidget *&ActiveControl)
{
    for (int i = 0; i < ControlCount; ++i) {
        QWidget *c = Controls[i];
        if (!c || ControlDuplicate[i])
            continue;
        const int t = ControlTag(c);
        if (auto *area = qobject_cast<TFormScrollBox *>(c)) {
            if (OuterVisible(i))
                area->ResetFocus(ActiveControl);
            continue;
        }
        if (!ActiveControl && OuterVisible(i) &&
            QList<int>{2, 3, 4, 5, 6, 8, 9, 10, 13, 14, -2}.contains(t))
            ActiveControl = c;
        if (auto *combo = qobject_cast<QComboBox *>(c); combo && combo != ActiveControl && combo->lineEdit())
            combo->lineEdit()->deselect();
    }
}

// Stops at the first field that fails and shows a bubble there. Hidden fields are skipped, since
// the user could not fill them in.
bool TFormScrollBox::CheckRequired()
{
    for (int i = 0; i < ControlCount; ++i) {
        QWidget *c = Controls[i];
        if (!c || ControlDuplicate[i] || !OuterVisible(i))
            continue;
        if (auto *area = qobject_cast<TFormScrollBox *>(c)) {
            if (!area->CheckRequired())
                return false;
            continue;
        }
        const QString &req = ControlRequired[i];
        if (req == u"utNone")
            continue;
        bool pass = false;
        switch (ControlTag(c)) {
        case 2: pass = !ValidateFormValue(static_cast<QLineEdit *>(c)->text(), req).isEmpty(); break;
        case 3: pass = !ValidateFormValue(static_cast<QPlainTextEdit *>(c)->toPlainText(), req).isEmpty(); break;
        // A check box passes once it has been answered either way; the partially checked state
        // counts as unanswered.
        case 4: pass = static_cast<QCheckBox *>(c)->checkState() != Qt::PartiallyChecked; break;
        default: pass = !ValidateFormValue(GetValueByPos(i, true), req).isEmpty(); break;
        }
        if (!pass) {
            // The message number is 2190 plus the requirement's type index, so an index of 2 takes
            // text 2192.
            ShowHelpBubble(c, AppLanguage().TranslateStr(2190 + FormFieldTypeOf(req, 7)), false, true, -1);
            return false;
        }
    }
    return true;
}

// Links open through the desktop: web and mail addresses in their programs,
// a local path only shown in the file manager, never run.
bool OpenFormLink(const QString &Link)
{
    // A bare host name gets the http scheme here, so it passes the web test below.
    const QUrl url = QUrl::fromUserInput(Link);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return QDesktopServices::openUrl(url);
    if (scheme == u"file" || QFileInfo::exists(Link)) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        m << QStringList{QUrl::fromLocalFile(url.isLocalFile() ? url.toLocalFile() : Link).toString()} << QString();
        // True means the message was queued on the bus, not that a file manager has shown the
        // file.
        return QDBusConnection::sessionBus().send(m);
    }
    qWarning("Form link not opened: scheme %s", qPrintable(scheme));
    return false;
}

} // namespace bvx

namespace bvx
{

// ---- the clipboard-history button ------------------------------------------

void AddClipboardHistoryEntries(TExMenuItem &Level, TCustomQozFolder *Folder, const QString &ReqType,
                                bool SingleLine, QStringList &Offered)
{
    const bool filtered = ReqType != u"utNone" && !ReqType.isEmpty();
    for (TCustomQozData *d = Folder ? Folder->FirstChild() : nullptr; d; d = d->NextData()) {
        TCustomQozFolder *folder = d->IsFolder() ? d->AsFolder() : nullptr;
        if (folder && !folder->ShowInPopup())
            continue;
        QString caption = d->Description();
        // With a requirement, a phrase is offered by its matching part, and Offered is shared by
        // all levels, so the same address in two folders appears once. Folders and separators pass
        // unfiltered.
        if (filtered && d->DataType() == dtPhrase) {
            const QString match = RegexMatchText(static_cast<TQozPhrase *>(d)->GetPlainText(false), ReqType, SingleLine);
            if (match.isEmpty() || Offered.contains(match))
                continue;
            Offered << match;
            caption = match;
        }
        TExMenuItemParams p;
        p.separator = d->DataType() == dtSeparator;
        p.caption = caption.replace(u'&', QStringLiteral("&&"));
        // The node goes along because the text is later read from it, not from the caption, which
        // may be just the matching part.
        p.data = d;
        TExCustomMenuItem *entry = Level.InsertLast(CreateExMenuItem(p));
        if (folder)
            if (auto *sub = dynamic_cast<TExMenuItem *>(entry))
                AddClipboardHistoryEntries(*sub, folder, ReqType, SingleLine, Offered);
    }
}

QString ClipboardEntryText(TCustomQozData *Node)
{
    if (Node && Node->DataType() == dtPhrase)
        return static_cast<TQozPhrase *>(Node)->GetPlainText(false);
    return {};
}

void TFormScrollBox::ClipboardButtonClick(QWidget *Button)
{
    if (!fForm || !fForm->isVisible() || !Button)
        return;
    const int p = Button->property("FormPos").toInt();
    if (p < 0 || p >= ControlCount)
        return;
    const QString reqType = ControlRequired[p];
    const bool singleLine = qobject_cast<QLineEdit *>(Controls[p]) != nullptr;
    TCustomQozFolder *history = ClipboardHistoryHook ? ClipboardHistoryHook() : nullptr;
    QString text;
    // With an empty or absent history the current clipboard text is inserted directly and no menu
    // opens.
    if (history && history->FirstChild()) {
        const auto &create = Services().createPopupMenu;
        std::unique_ptr<TExPopupMenu> menu = create ? create() : std::make_unique<TExPopupMenu>();
        menu->QuickSearchCount = 0;
        menu->QuickSearchMustStart = false;
        QStringList offered;
        menu->BeginUpdate();
        AddClipboardHistoryEntries(menu->Items(), history, reqType, singleLine, offered);
        menu->EndUpdate(false);
        const QPoint at = Button->mapToGlobal(QPoint(0, Button->height() + 1));
        Log.Add(QStringLiteral("Clipboard history offered: %1 entries").arg(menu->Items().ChildCount()), true, 3);
        TExCustomMenuItem *chosen = menu->PopupModal(at.x(), at.y(), 0, quintptr(fForm->window()->winId()));
        // The text is read while the menu still exists, as the chosen entry belongs to it. Closing
        // without a choice gives empty text, which InsertClipboardText ignores.
        text = ClipboardEntryText(chosen ? chosen->Data : nullptr);
        Log.Add(chosen ? QStringLiteral("Clipboard history entry chosen") : QStringLiteral("Clipboard history closed"),
                true, 3);
    } else {
        text = QGuiApplication::clipboard()->text();
    }
    InsertClipboardText(p, text);
}

void TFormScrollBox::InsertClipboardText(int APos, QString Text)
{
    if (APos < 0 || APos >= ControlCount)
        return;
    const QString reqType = ControlRequired[APos];
    auto *edit = qobject_cast<QLineEdit *>(Controls[APos]);
    auto *memo = qobject_cast<QPlainTextEdit *>(Controls[APos]);
    if (!edit && !memo)
        return;
    // The node's full text is reduced again to the part its menu caption showed. No match leaves
    // the text empty, and the field then stays unchanged.
    if (reqType != u"utNone" && !reqType.isEmpty())
        Text = RegexMatchText(Text, reqType, edit != nullptr);
    if (Text.isEmpty())
        return;
    // The two-character line break is replaced first, so it becomes one blank instead of leaving a
    // stray carriage return.
    if (edit)
        Text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
    // A whole address or path replaces the field; other text goes in at the caret.
    static const QStringList whole = {QStringLiteral("email"), QStringLiteral("url"), QStringLiteral("filepath"),
                                      QStringLiteral("folderpath")};
    const bool replace = whole.contains(reqType);
    if (edit) {
        if (replace)
            edit->setText(Text);
        else
            edit->insert(Text);
        edit->setFocus();
    } else {
        if (replace)
            memo->setPlainText(Text);
        else
            memo->insertPlainText(Text);
        memo->setFocus();
    }
}

} // namespace bvx
