#include "macrodialogs/macro_base_frame.h"

#include "macrodialogs/macro_edit_frame.h"
#include "macros/macro_menu.h"
#include "macros/macro_table.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"
#include "ui/spin_edit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace bvx
{

QString MacroText(int Id, const QString &Default)
{
    const QString t = AppLanguage().TranslateStr(Id);
    return t.isEmpty() ? Default : t;
}

QString MacroCaption(int Row)
{
    if (Row < 0 || Row >= kMacroCount)
        return {};
    const QString t = AppLanguage().TranslateStr(MacroCaptionIdOf(Row));
    if (!t.isEmpty())
        return t;
    const QString name = MacroRow(Row).MacroWideString;
    return name.left(1).toUpper() + name.mid(1);
}

namespace
{
// Panels, frames, scroll boxes and group boxes are searched through; other
// composite controls (spin edits, combo boxes) are controls of their own.
bool IsContainer(const QWidget *W)
{
    const QMetaObject *m = W->metaObject();
    return qobject_cast<const QGroupBox *>(W) || qobject_cast<const QScrollArea *>(W) ||
           m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           qobject_cast<const TMacroBaseFrame *>(W);
}

template <class F> void ForOwned(QWidget *Parent, const F &Visit)
{
    const QObjectList kids = Parent->children();
    for (QObject *o : kids)
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            if (Visit(w))
                return;
}

void ClearIn(QWidget *Parent)
{
    ForOwned(Parent, [](QWidget *w) {
        if (auto *m = qobject_cast<TMacroEditFrame *>(w))
            m->SetText(QString());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
        else if (auto *s = qobject_cast<QScrollArea *>(w)) {
            if (s->widget())
                ClearIn(s->widget());
        } else if (IsContainer(w))
            ClearIn(w);
        return false;
    });
}

bool FocusIn(QWidget *Parent)
{
    bool done = false;
    ForOwned(Parent, [&](QWidget *w) {
        if (qobject_cast<QLabel *>(w))
            return false;
        if (auto *m = qobject_cast<TMacroEditFrame *>(w)) {
            if (m->isVisibleTo(Parent) && m->isEnabled()) {
                m->Editor()->setFocus();
                done = true;
            }
        } else if (auto *s = qobject_cast<QScrollArea *>(w)) {
            done = s->widget() && FocusIn(s->widget());
        } else if (IsContainer(w)) {
            done = FocusIn(w);
        } else if (w->isVisibleTo(Parent) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            done = true;
        }
        return done;
    });
    return done;
}

void ReadOnlyIn(QWidget *Parent, bool On)
{
    ForOwned(Parent, [On](QWidget *w) {
        if (auto *m = qobject_cast<TMacroEditFrame *>(w))
            m->SetEditorReadOnly(On);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(On);
        else if (auto *s = qobject_cast<QScrollArea *>(w)) {
            if (s->widget())
                ReadOnlyIn(s->widget(), On);
        } else if (IsContainer(w))
            ReadOnlyIn(w, On);
        else if (!qobject_cast<QLabel *>(w))
            w->setEnabled(!On);
        return false;
    });
}
} // namespace

TMacroBaseFrame::TMacroBaseFrame(QWidget *Parent) : QWidget(Parent)
{
    resize(320, 240);
}

void TMacroBaseFrame::SetIsReadOnly(bool Value)
{
    fReadOnly = Value;
    ReadOnlyIn(this, Value);
}

void SetButtonGlyph(QAbstractButton *Button, const QString &NameFmt)
{
    if (!Button)
        return;
    const int dpi =
        int((Button->logicalDpiY() > 0 ? Button->logicalDpiY() : 96) * Button->devicePixelRatioF());
    QIcon glyph;
    if (LoadResIconForDPI(glyph, NameFmt, dpi, 32, false))
        Button->setIcon(glyph);
}

int TMacroBaseFrame::PixelsPerInch() const
{
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

int TMacroBaseFrame::S(int Pixels) const
{
    return ScaleFor96(Pixels, this);
}

void TMacroBaseFrame::Clear()
{
    ClearIn(this);
}

void TMacroBaseFrame::SetParameters(const QString &)
{
    Clear();
}

void TMacroBaseFrame::FocusFirstControl()
{
    FocusIn(this);
}

bool TMacroBaseFrame::ResizeUI(int &NewWidth, int &NewHeight)
{
    resize(NewWidth, NewHeight);
    return false;
}

void TMacroBaseFrame::DoParamsChange()
{
    if (OnParamsChange)
        OnParamsChange();
}

QLabel *TMacroBaseFrame::MakeLabel(const char *Name, int TextId, const QString &Default,
                                   QWidget *Parent)
{
    auto *l = new QLabel(MacroText(TextId, Default), Parent ? Parent : this);
    l->setObjectName(QLatin1String(Name));
    return l;
}

void InstallEditMacroMenu(QLineEdit *Edit)
{
    Edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Edit, &QWidget::customContextMenuRequested, Edit, [Edit](const QPoint &At) {
        EditContextMacroPopup(Edit, Edit->mapToGlobal(At));
    });
}

bool EditContextMacroPopup(QLineEdit *Edit, const QPoint &ScreenPos)
{
    // Kinds 0, 1, 2, 6 and 7: what a field's text may hold.
    constexpr TQozMacroTypes kinds = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7);
    TMacroPopup popup;
    QString chosen;
    if (!popup.GetMacroString(ScreenPos, kinds, chosen, false, false, QString(), false))
        return false;
    Edit->insert(chosen);
    if (Edit->window()->isVisible())
        Edit->setFocus();
    return true;
}

TStdSpinEdit *RangeSpin(QWidget *Parent, const char *Name, int Min, int Max, int Default)
{
    auto *s = new TStdSpinEdit(Parent);
    s->setObjectName(QLatin1String(Name));
    s->SetMin(Min);
    s->SetMax(Max);
    s->SetDefaultValue(Default);
    s->SetPosition(Default);
    // The edit and its buttons are placed by hand: the row needs their height.
    s->setFixedHeight(ScaleFor96(23, Parent));
    s->setMinimumWidth(ScaleFor96(80, Parent));
    return s;
}

} // namespace bvx
