#include "ui/search_edit.h"

#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/theme_icons.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace bvx
{

namespace
{

// A-Z compared without case, everything else exactly.
bool StartsWithAsciiNoCase(const QString &Entry, const QString &Prefix)
{
    if (Entry.size() < Prefix.size())
        return false;
    const QChar *a = Entry.constData();
    const QChar *b = Prefix.constData();
    for (qsizetype i = 0; i < Prefix.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ---- TDropDownForm ----------------------------------------------------------

TDropDownForm::TDropDownForm(QWidget *Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    List = new QListWidget(this);
    List->setFocusPolicy(Qt::NoFocus);
    List->setMouseTracking(true);
    List->setUniformItemSizes(true);
    box->addWidget(List);
    connect(List, &QListWidget::itemClicked, this, [this] {
        if (OnSelect)
            OnSelect();
    });
}

void TDropDownForm::Add(const QString &S)
{
    if (S.size() < 2 || fItems.contains(S, Qt::CaseInsensitive))
        return;
    fItems << S;
}

void TDropDownForm::DoFilter(const QString &S)
{
    List->clear();
    QStringList rows;
    for (const QString &entry : std::as_const(fItems))
        if (entry.size() > S.size() && StartsWithAsciiNoCase(entry, S))
            rows << entry;
    List->addItems(rows);
}

void TDropDownForm::DoKeyDown(int Key)
{
    if (OnInput)
        OnInput();
    const int row = List->currentRow();
    const int count = List->count();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (OnSelect)
            OnSelect();
        break;
    case Qt::Key_Up:
        if (row > 0)
            List->setCurrentRow(row - 1);
        break;
    case Qt::Key_Down:
        if (row < 0 && count > 0)
            List->setCurrentRow(0);
        else if (row >= 0 && row < count - 1)
            List->setCurrentRow(row + 1);
        break;
    case Qt::Key_Delete:
        if (row >= 0) {
            fItems.removeAll(List->item(row)->text());
            delete List->takeItem(row);
            if (List->count() > 0)
                List->setCurrentRow(std::min(row, List->count() - 1));
        }
        break;
    default:
        break;
    }
}

int TDropDownForm::RowHeight() const
{
    const int h = List->count() > 0 ? List->sizeHintForRow(0) : 0;
    return h > 0 ? h : List->fontMetrics().height() + 2;
}

int TDropDownForm::MAX_DROPHEIGHT() const
{
    return 10 * RowHeight() + 2 * List->frameWidth();
}

int TDropDownForm::SuggestionsCount() const
{
    return List->count();
}

int TDropDownForm::ItemsHeight() const
{
    return List->count() * RowHeight() + 2 * List->frameWidth();
}

QString TDropDownForm::SelectedItem() const
{
    const QListWidgetItem *item = List->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// ---- TSearchEdit --------------------------------------------------------------

TSearchEdit::TSearchEdit(QWidget *Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    auto *box = new QHBoxLayout(this);
    Edit = new QLineEdit(this);
    Edit->setFrame(false);
    HkEdit = new TExHotkeyEdit(this);
    HkEdit->setFrame(false);
    HkEdit->hide();
    Edit->setFont(HkEdit->font());
    box->addWidget(Edit);
    box->addWidget(HkEdit);
    Edit->installEventFilter(this);
    HkEdit->installEventFilter(this);
    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChange(false); });
    HkEdit->OnHotkeyChange = [this] { EditChange(true); };

    DropForm = new TDropDownForm(this);
    DropForm->OnInput = [this] {
        if (DropForm->isVisible())
            DropDownTimer.start();
    };
    DropForm->OnSelect = [this] { SelectSuggestion(); };
    connect(&DropDownTimer, &QTimer::timeout, this, &TSearchEdit::DropDownTimerTimer);
    connect(&DelayTimer, &QTimer::timeout, this, &TSearchEdit::DelayTimerTimer);
    DelayTimer.setInterval(fSearchDelay);

    ImgSearch = ThemeIcon("edit-find", QStyle::SP_FileDialogContentsView, this);
    ImgReset = ThemeIcon("edit-clear", QStyle::SP_DialogCloseButton, this);
    ImgDropDown = ThemeIcon("go-down", QStyle::SP_ArrowDown, this);
    ImgInfo = ThemeIcon("dialog-information", QStyle::SP_MessageBoxInformation, this);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Edit);
    UpdateLayout();
    Refresh();
}

TSearchEdit::~TSearchEdit()
{
    // The editors outlive this part of the box while it is torn down.
    Edit->removeEventFilter(this);
    HkEdit->removeEventFilter(this);
    HkEdit->OnHotkeyChange = nullptr;
    disconnect(Edit, nullptr, this, nullptr);
    DropDownTimer.stop();
    DelayTimer.stop();
}

QString TSearchEdit::Text() const
{
    return fIsSearching && !fHotkeyMode ? Edit->text() : QString();
}

void TSearchEdit::SetText(const QString &Value)
{
    Edit->setText(Value);
    Edit->setCursorPosition(int(Value.size()));
    Refresh();
}

void TSearchEdit::SetHotkeyMode(bool Value)
{
    if (Value == fHotkeyMode)
        return;
    fHotkeyMode = Value;
    ClearSearch();
}

TExShortcut TSearchEdit::Hotkey() const
{
    return fIsSearching && fHotkeyMode ? HkEdit->Hotkey() : 0;
}

void TSearchEdit::SetHotkey(TExShortcut Value)
{
    HkEdit->SetHotkey(Value);
}

void TSearchEdit::SetSearchHint(const QString &Value)
{
    fSearchHint = Value;
    Refresh();
}

void TSearchEdit::SetSearchDelay(int Value)
{
    fSearchDelay = std::max(1, Value);
    DelayTimer.setInterval(fSearchDelay);
}

QStringList TSearchEdit::History() const
{
    return DropForm->Items();
}

void TSearchEdit::SetHistory(const QStringList &Value)
{
    DropForm->Items() = Value;
}

void TSearchEdit::SetHasResults(bool Value)
{
    fHasResults = Value;
    UpdateColors();
}

void TSearchEdit::SetShowDropDownButton(bool Value)
{
    fShowDropDownButton = Value;
    UpdateLayout();
}

void TSearchEdit::SetShowInfoButton(bool Value)
{
    fShowInfoButton = Value;
    UpdateLayout();
}

bool TSearchEdit::EditorReadOnly() const
{
    return Edit->isReadOnly();
}

void TSearchEdit::SetEditorReadOnly(bool Value)
{
    Edit->setReadOnly(Value);
}

bool TSearchEdit::DropDownShowing() const
{
    return DropForm->isVisible();
}

void TSearchEdit::SetFocus()
{
    if (fHotkeyMode && HkEdit->isVisible()) {
        HkEdit->setFocus(Qt::OtherFocusReason);
    } else {
        Edit->setFocus(Qt::OtherFocusReason);
        Edit->deselect();
        Edit->setCursorPosition(int(Edit->text().size()));
    }
    Activate();
}

bool TSearchEdit::Focused() const
{
    return Edit->hasFocus() || HkEdit->hasFocus();
}

void TSearchEdit::AddHistory()
{
    DropForm->Add(Edit->text());
}

void TSearchEdit::ClearSearch()
{
    Edit->clear();
    HkEdit->SetHotkey(0);
    Refresh();
}

void TSearchEdit::EditChange(bool FromHotkey)
{
    DelayTimer.stop();
    UpdateSearchState(FromHotkey);
    if (SkipChange || SkipOnChange)
        return;
    if (DelaySearch)
        DelayTimer.start();
    else if (OnChange)
        OnChange();
}

void TSearchEdit::DelayTimerTimer()
{
    DelayTimer.stop();
    if (OnChange)
        OnChange();
}

void TSearchEdit::UpdateSearchState(bool FromHotkey)
{
    const bool searching = FromHotkey ? HkEdit->Hotkey() != 0 : !Edit->text().isEmpty();
    if (searching != fIsSearching) {
        fIsSearching = searching;
        UpdateColors();
        update();
    }
    if (SkipChange || !searching)
        HideDropDown();
    else if (!FromHotkey)
        ShowSuggestions();
}

void TSearchEdit::ShowSuggestions()
{
    DropForm->DoFilter(Edit->text());
    if (DropForm->SuggestionsCount() == 0) {
        HideDropDown();
        return;
    }
    const int height = std::min(DropForm->MAX_DROPHEIGHT(), DropForm->ItemsHeight());
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QScreen *scr = screen();
    const QRect monitor = scr ? scr->geometry() : QRect();
    int top = topLeft.y() + this->height() - 1;
    if (monitor.isValid() && top + height > monitor.bottom() + 1)
        top = topLeft.y() - height + 1;
    if (!DropForm->isVisible()) {
        DropForm->setGeometry(topLeft.x(), top, width(), height);
        DropDownTimer.setInterval(800);
    } else {
        DropForm->setGeometry(DropForm->x(), top, DropForm->width(), height);
        DropDownTimer.setInterval(3000);
    }
    DropDownTimer.start();
}

void TSearchEdit::HideDropDown()
{
    DropDownTimer.stop();
    DropForm->hide();
}

void TSearchEdit::DropDownTimerTimer()
{
    DropDownTimer.stop();
    if (!DropForm->isVisible()) {
        if (DropForm->SuggestionsCount() == 0)
            return;
        DropForm->show();
        DropDownTimer.setInterval(3000);
        DropDownTimer.start();
    } else if (!DropForm->geometry().contains(QCursor::pos())) {
        DropForm->hide();
    } else {
        DropDownTimer.start();
    }
}

void TSearchEdit::SelectSuggestion()
{
    const QString text = DropForm->SelectedItem();
    if (!text.isEmpty()) {
        SkipChange = true;
        Edit->setText(text);
        Edit->setCursorPosition(int(text.size()));
        SkipChange = false;
    }
    HideDropDown();
}

bool TSearchEdit::ListKey(QKeyEvent *E)
{
    const int key = E->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return ||
           key == Qt::Key_Enter ||
           (key == Qt::Key_Delete && Edit->cursorPosition() == Edit->text().size());
}

bool TSearchEdit::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched != Edit && Watched != HkEdit)
        return QWidget::eventFilter(Watched, E);
    switch (E->type()) {
    case QEvent::FocusIn:
        RealFocused = true;
        Activate();
        if (OnEnter)
            OnEnter();
        break;
    case QEvent::FocusOut:
        RealFocused = false;
        Refresh();
        if (OnExit)
            OnExit();
        break;
    case QEvent::MouseButtonPress:
        if (Watched == Edit && !Edit->hasFocus())
            Activate();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (Watched != Edit)
            break;
        auto *ke = static_cast<QKeyEvent *>(E);
        const bool down = E->type() == QEvent::KeyPress;
        if (DropForm->isVisible() && ListKey(ke)) {
            if (down) {
                const int before = DropForm->SuggestionsCount();
                DropForm->DoKeyDown(ke->key());
                if (DropForm->SuggestionsCount() == 0)
                    HideDropDown();
                else if (DropForm->SuggestionsCount() != before && DropForm->isVisible())
                    DropForm->resize(DropForm->width(),
                                     std::min(DropForm->MAX_DROPHEIGHT(), DropForm->ItemsHeight()));
            }
            return true;
        }
        int key = ke->key();
        if (down) {
            if (OnKeyDown)
                OnKeyDown(key, ke->modifiers());
            return key == 0;
        }
        if (OnKeyUp)
            OnKeyUp(key, ke->modifiers());
        if (key == Qt::Key_Escape) {
            ClearSearch();
            return true;
        }
        return key == 0;
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, E);
}

void TSearchEdit::Activate()
{
    if (!fIsSearching && !Edit->text().isEmpty()) {
        SkipOnChange = true;
        Edit->clear();
        SkipOnChange = false;
    }
    Edit->setPlaceholderText(QString());
    if (fHotkeyMode) {
        Edit->hide();
        HkEdit->show();
        if (!HkEdit->hasFocus())
            HkEdit->setFocus(Qt::OtherFocusReason);
    } else {
        HkEdit->hide();
        Edit->show();
    }
}

void TSearchEdit::Refresh()
{
    UpdateColors();
    if (fIsSearching || Focused()) {
        if (!fIsSearching)
            Activate();
        return;
    }
    HkEdit->hide();
    Edit->show();
    if (RealFocused) {
        Edit->setFocus(Qt::OtherFocusReason);
    } else {
        // The grey hint is no term: it is shown, not written into the editor.
        Edit->setPlaceholderText(fSearchHint);
    }
}

void TSearchEdit::UpdateColors()
{
    QPalette pal = Edit->palette();
    const QPalette base = palette();
    const bool grey = !fIsSearching && !Focused();
    const bool failed = fIsSearching && !fHasResults;
    pal.setColor(QPalette::Text, grey     ? base.color(QPalette::Disabled, QPalette::Text)
                                 : failed ? QColor(Qt::red)
                                          : base.color(QPalette::Text));
    pal.setColor(QPalette::PlaceholderText, base.color(QPalette::Disabled, QPalette::Text));
    Edit->setPalette(pal);
    HkEdit->setPalette(pal);
    QFont f = Edit->font();
    f.setBold(failed);
    Edit->setFont(f);
    HkEdit->setFont(f);
}

int TSearchEdit::IconSize() const
{
    return ScaleFor96(16, this);
}

int TSearchEdit::ImgWOffset() const
{
    return IconSize() + ScaleFor96(2, this) + (fShowDropDownButton ? IconSize() : 0);
}

int TSearchEdit::ImgHOffset() const
{
    return (height() - IconSize()) / 2;
}

void TSearchEdit::UpdateLayout()
{
    auto *box = static_cast<QHBoxLayout *>(layout());
    const int right = ImgWOffset() + (fShowInfoButton ? IconSize() : 0);
    box->setContentsMargins(ScaleFor96(2, this), 1, right, 1);
    update();
}

void TSearchEdit::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    UpdateLayout();
}

QRect TSearchEdit::InfoButtonRect() const
{
    if (!fShowInfoButton)
        return {};
    const int s = IconSize();
    return QRect(width() - ImgWOffset() - s, ImgHOffset(), s, s);
}

QRect TSearchEdit::DropDownButtonRect() const
{
    if (!fShowDropDownButton)
        return {};
    const int s = IconSize();
    return QRect(QPoint(width() - ImgWOffset() + s + 1, 1), QPoint(width() - 2, s));
}

QRect TSearchEdit::SearchButtonRect() const
{
    const int s = IconSize();
    return QRect(width() - ImgWOffset(), ImgHOffset(), s, s);
}

void TSearchEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor back = Edit->palette().color(QPalette::Base);
    p.fillRect(rect(), back);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const int s = IconSize();
    if (fShowInfoButton)
        ImgInfo.paint(&p, InfoButtonRect());
    (fIsSearching ? ImgReset : ImgSearch).paint(&p, SearchButtonRect());
    if (fShowDropDownButton)
        ImgDropDown.paint(&p, QRect(width() - ImgWOffset() + s, ImgHOffset(), s, s));
}

void TSearchEdit::mouseReleaseEvent(QMouseEvent *E)
{
    const QPoint pt = E->position().toPoint();
    bool handled = false;
    auto report = [&](TSearchButton b, Qt::MouseButton mb) {
        if (OnSearchButtonMouseUp)
            OnSearchButtonMouseUp(b, mb, E->modifiers(), pt, handled);
    };
    if (InfoButtonRect().contains(pt)) {
        report(sbtnInfo, E->button());
    } else if (DropDownButtonRect().contains(pt)) {
        report(sbtnSearch, Qt::RightButton);
    } else if (SearchButtonRect().contains(pt)) {
        const bool searching = fIsSearching;
        report(searching ? sbtnCancel : sbtnSearch, E->button());
        if (!handled) {
            if (searching)
                ClearSearch();
            else
                SetFocus();
        }
    }
    QWidget::mouseReleaseEvent(E);
}

void TSearchEdit::mouseMoveEvent(QMouseEvent *E)
{
    const QPoint pt = E->position().toPoint();
    QString hint;
    if (InfoButtonRect().contains(pt))
        hint = InfoButtonHint;
    else if (SearchButtonRect().contains(pt))
        hint = ButtonHint;
    setToolTip(hint);
    QWidget::mouseMoveEvent(E);
}

} // namespace bvx
