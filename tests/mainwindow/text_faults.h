#pragma once
// What is wrong with a text a user reads: a text number ("#13", "2200
// Signature"), a raw file name or placeholder, a "(s)" or "1 items" plural;
// and every text of a window as the user sees it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace bvx::test
{

// What is wrong with Text; empty when nothing is.
inline QString TextFault(const QString &Text)
{
    static const struct {
        const char *Pattern, *What;
    } rules[] = {
        {"#[0-9]+", "a text number"},
        {"^[0-9]{3,} (?!(B|KB|MB|GB)\\b)\\p{L}", "a text number before a name"},
        {"\\w\\((s|es|e)\\)", "a (s) plural"},
        {"(^|\\D)1 (items|phrases|folders|entries|files|words|characters)\\b", "a plural after 1"},
        {"%[sd0-9]", "a placeholder"},
        {"(^|[^/\\w])(lastused|lastsentence|ZovizErivivaz|Formular)\\b(?!\\.)", "a raw name"},
    };
    for (const auto &r : rules)
        if (QRegularExpression(QLatin1String(r.Pattern)).match(Text).hasMatch())
            return QLatin1String(r.What);
    return {};
}

// The texts of a window and everything in it: captions, titles, tool tips,
// menu entries and the rows of its lists and trees.
inline QStringList TextsOf(QWidget *Top)
{
    QStringList texts{Top->windowTitle()};
    const auto actions = [&](const QList<QAction *> &List) {
        for (QAction *a : List)
            if (a->isVisible())
                texts << a->text() << a->toolTip() << a->statusTip();
    };
    QList<QWidget *> all = Top->findChildren<QWidget *>();
    all.prepend(Top);
    for (QWidget *w : all) {
        if (!w->isVisibleTo(Top) && w != Top)
            continue;
        texts << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i) << t->tabToolTip(i);
        if (auto *b = qobject_cast<QToolButton *>(w); b && b->menu())
            actions(b->menu()->actions());
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            QList<QModelIndex> rows{QModelIndex()};
            while (!rows.isEmpty()) {
                const QModelIndex parent = rows.takeFirst();
                for (int r = 0; r < v->model()->rowCount(parent); ++r)
                    for (int c = 0; c < v->model()->columnCount(parent); ++c) {
                        const QModelIndex i = v->model()->index(r, c, parent);
                        texts << i.data(Qt::DisplayRole).toString()
                              << i.data(Qt::ToolTipRole).toString();
                        if (c == 0 && v->model()->hasChildren(i))
                            rows << i;
                    }
            }
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
        }
        actions(w->actions());
    }
    texts.removeAll(QString());
    return texts;
}

// The texts of Texts that are not sentences, each with its fault.
inline QStringList TextFaults(const QStringList &Texts)
{
    QStringList faults;
    for (const QString &t : Texts)
        if (const QString f = TextFault(t); !f.isEmpty())
            faults << QStringLiteral("\"%1\" holds %2").arg(t, f);
    return faults;
}

} // namespace bvx::test
