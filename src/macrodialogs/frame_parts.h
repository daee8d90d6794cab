#pragma once
// Small building blocks shared by the parameter frames of the macros that
// reach outside the phrase: editor fields, plain edits with the macro menu,
// browse buttons, numbers read leniently and file filters for Qt's dialogs.

#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "ui/dialog_windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace bvx::frameparts
{

inline TMacroEditFrame *Editor(QWidget *Parent, const char *Name, bool SingleLine)
{
    auto *e = new TMacroEditFrame(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetSingleLineMode(SingleLine);
    // One line keeps the height of a plain edit.
    if (SingleLine)
        e->setMaximumHeight(ScaleFor96(26, Parent));
    return e;
}

// A plain edit named Name with the macro menu of the frames.
inline QLineEdit *Line(QWidget *Parent, const char *Name)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    InstallEditMacroMenu(e);
    return e;
}

inline QComboBox *Combo(QWidget *Parent, const char *Name, bool Editable)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->setEditable(Editable);
    if (Editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    if (Editable && c->lineEdit())
        InstallEditMacroMenu(c->lineEdit());
    return c;
}

inline QToolButton *BrowseButton(QWidget *Parent, const char *Name)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(QStringLiteral("…"));
    SetButtonGlyph(b, QStringLiteral("BUTTON_ICON_%s2"));
    return b;
}

// The integer of S, Default when S is no number.
inline int IntOr(const QString &S, int Default)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok);
    return ok ? n : Default;
}

// A language filter ("Name|Patterns|Name|Patterns") as Qt's dialogs want it.
inline QString QtFilter(const QString &Pairs)
{
    const QStringList parts = Pairs.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

} // namespace bvx::frameparts
