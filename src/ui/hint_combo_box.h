#pragma once
// A combo box that reports the pointer over the entries of its open list, and
// a hint window that shows one text near the pointer once per entry.

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <functional>

namespace bvx
{

// AIndex: the entry under Pt (list viewport coordinates); outside the list
// the nearest entry's index with 0x10000 added.
using TItemMouseMoveEvent = std::function<void(QObject *Sender, int AIndex, QPoint Pt)>;

class TComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *Parent = nullptr);
    ~TComboBox() override;

    // A simple-style list is part of the box, never dropped down: nothing
    // is tracked.
    bool SimpleStyle() const { return fSimple; }
    void SetSimpleStyle(bool Value) { fSimple = Value; }
    // The list whose pointer is tracked, once it has been dropped down.
    QWidget *ListViewport() const { return fList; }

    TItemMouseMoveEvent OnDropItemMouseMove;

    void showPopup() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    int IndexAt(QPoint Pt) const;
    bool fSimple = false;
    QPointer<QWidget> fList;
    QPointer<QWidget> fPopup;
};

class TComboItemHint : public QLabel
{
    Q_OBJECT
public:
    explicit TComboItemHint(QWidget *Parent = nullptr);
    // Shows AText near the pointer unless it was already shown for this key.
    void DoActivateHint(const QString &AControlName, const QString &AText);
    void HideHint();

private:
    bool DoHint = true;
    QString fControlName;
};

} // namespace bvx
