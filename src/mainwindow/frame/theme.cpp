// The window's light and dark looks, the pop-up column colours and the
// account button.
#include "mainwindow/frame/theme.h"
#include "mainwindow/frame/window_looks.h"

#include "mainwindow/frame/theme_watch.h"

#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/menu_items_toolbars.h"
#include "popupmenu/find_box.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace bvx
{

namespace
{

// Supplies the colours, palettes and account-button look for the light and dark appearance and
// pushes them into the window's widgets. A desktop theme change arrives through the theme watch in
// DoThemeChanged, which updates the stored AppsLight setting if automatic change is on. ApplySkin
// then reads that setting and sets application style, palette and the shared colour table before
// it recolours trees, ribbon, account button, pop-up menus and status bar. The free functions at
// the top work out colours and images from their arguments, apart from the shared table that
// SetThemeColors writes and ThemeColor reads. That table has to be switched before widgets are
// coloured, because they take their colours from it.
constexpr std::array<TColor, kThemeColorCount> kLightColors = {
    0xD3D9F6, 0x334CCC, 0x85AD4B, 0xD4F6FE, 0x663300, 0xDCFFFF,
    0xF2F2F2, 0xF9F9F9, 0x80EEFF, 0xACCC88, 0xF8F0E6, 0xD9D9D9};
constexpr std::array<TColor, kThemeColorCount> kDarkColors = {
    0x161F7A, 0x6274D0, 0xA0BD75, 0x247AA5, 0xC0C0C0, 0x808080,
    0x808080, 0x333333, 0x80EEFF, 0x464F2F, 0x4A3114, 0x3D3D3D};

// The table in force, shared by the whole process. It starts as the light one, so a lookup made
// before the first SetThemeColors gets light colours.
std::array<TColor, kThemeColorCount> gThemeColors = kLightColors;

} // namespace

// Returns a reference to a constant table, so asking for a look does not switch to it;
// SetThemeColors does that by copying the table.
const std::array<TColor, kThemeColorCount> &ThemeColorsFor(bool Light)
{
    return Light ? kLightColors : kDarkColors;
}

// Entries count from 1: ThemeColor(5) reads index 4, which is 0x663300 in the light table and
// 0xC0C0C0 in the dark one. An entry outside the range gives 0 instead of reading past the array.
TColor ThemeColor(int Entry)
{
    return Entry >= 1 && Entry <= kThemeColorCount ? gThemeColors[size_t(Entry - 1)] : 0;
}

// Colours already handed to widgets stay as they were; they change when the caller sets them
// again, as ApplySkin does after this call.
void SetThemeColors(bool Light)
{
    gThemeColors = ThemeColorsFor(Light);
}

// Collects the values of a look without applying them. System matters for the light look alone,
// which borrows its control and window colours from that palette; the dark look uses fixed values
// and DarkPalette.
TSkin SkinFor(bool Light, const QPalette &System)
{
    TSkin s;
    s.Light = Light;
    s.Style = QStringLiteral("Fusion");
    if (Light) {
        s.RibbonScheme = QStringLiteral("Colorful");
        s.GoodColorStr = QStringLiteral("green");
        s.BadColorStr = QStringLiteral("red");
        s.BackCtrlColor = FromQColor(System.color(QPalette::Active, QPalette::Base));
        s.TextCtrlColor = FromQColor(System.color(QPalette::Active, QPalette::Text));
        s.WindowColor = FromQColor(System.color(QPalette::Active, QPalette::Window));
        // Must follow the WindowColor assignment, since the light label blends into the window by
        // taking the same colour. The dark look gives the label a colour of its own.
        s.SearchLabelColor = s.WindowColor;
    } else {
        s.RibbonScheme = QStringLiteral("Black");
        s.GoodColorStr = QStringLiteral("#C0DCC0");
        s.BadColorStr = QStringLiteral("purple");
        s.BackCtrlColor = 0x1F1F1F;
        s.TextCtrlColor = 0xFFFFFF;
        s.WindowColor = FromQColor(DarkPalette().color(QPalette::Active, QPalette::Window));
        s.SearchLabelColor = 0x303132;
    }
    return s;
}

// Builds a complete palette from fixed colours, independent of the desktop's palette. SkinFor also
// reads its Window colour, so a change there reaches both the application and the skin.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B), base(0x1F, 0x1F, 0x1F), text(0xFF, 0xFF, 0xFF);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x50, 0x50));
    p.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x14, 0x31, 0x4A));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::LinkVisited, QColor(0xB0, 0xB0, 0xB0));
    // Setting a role without a group fills the active, inactive and disabled groups alike. These
    // greyed texts therefore come last; placed earlier, they would be overwritten with white.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, disabled);
    return p;
}

// Takes the column's own colour if it has one, then searches to the right up to column 3, then to
// the left. Right wins over distance: with colours only in columns 0 and 3, column 1 gets the
// colour of column 3, although column 0 is closer. A column outside 0..3, or four empty columns,
// gives Fallback.
TColor NearestPopupColor(const std::array<TColor, 4> &Colors, int Column, TColor Fallback)
{
    if (Column < 0 || Column > 3)
        return Fallback;
    for (int i = Column; i <= 3; ++i)
        if (Colors[size_t(i)] != kNoPopupColor)
            return Colors[size_t(i)];
    for (int i = Column - 1; i >= 0; --i)
        if (Colors[size_t(i)] != kNoPopupColor)
            return Colors[size_t(i)];
    return Fallback;
}

// Places the four colour sets (0 description, 1 autotext, 2 hotkey, 3 quick key) at the positions
// their columns have in the menu, then fills the gaps in background and highlight. With the
// description at 0, the hotkey at 2 and the others at -1, column 1 takes the hotkey background
// from its right and column 3 takes it from its left. Text colours are not filled from neighbours.
TPopupColumnColors CaretPopupColors(const std::array<TPopupColorSet, 4> &Sets, int DescPos, int AutoPos,
                                    int HotkeyPos, int QuickPos, TColor MenuColor, TColor MenuHighlight)
{
    TPopupColumnColors c;
    // Marks the slots as empty, so the fill below can tell a column without a set from one that
    // was coloured.
    c.Background.fill(kNoPopupColor);
    c.Highlight.fill(kNoPopupColor);
    // Ignores positions without a slot, such as -1 for a hidden column. When two sets claim the
    // same position, the later call wins.
    const auto put = [&c, &Sets](int Set, int Pos) {
        if (Pos < 0 || Pos > 3)
            return;
        const TPopupColorSet &s = Sets[size_t(Set)];
        c.Text[size_t(Pos)] = s.Text;
        c.SelectedText[size_t(Pos)] = s.SelectedText;
        c.Background[size_t(Pos)] = s.Background;
        c.Highlight[size_t(Pos)] = s.Highlight;
    };
    // Columns shown at positions 0..4; only the first four have colour slots.
    for (const auto &[set, pos] : {std::pair{0, DescPos}, std::pair{1, AutoPos}, std::pair{2, HotkeyPos}})
        if (pos >= 0 && pos <= 4)
            put(set, pos);
    // Placed last, so the quick-key colours prevail if that column shares a position with another.
    put(3, QuickPos);
    // The search reads these copies, so a column filled by the loop never serves as the source for
    // another. A set whose own colour is kNoPopupColor counts as empty here too and is filled
    // likewise.
    const std::array<TColor, 4> back = c.Background, high = c.Highlight;
    for (int i = 0; i < 4; ++i) {
        if (c.Background[size_t(i)] == kNoPopupColor)
            c.Background[size_t(i)] = NearestPopupColor(back, i, MenuColor);
        if (c.Highlight[size_t(i)] == kNoPopupColor)
            c.Highlight[size_t(i)] = NearestPopupColor(high, i, MenuHighlight);
    }
    return c;
}

// Draws white bold initials centred on a filled circle over a transparent ground. For an Edge of
// 24 the canvas is 192 pixels wide and the letters 76 pixels high (192 * 2 / 5 in whole numbers)
// before the reduction to 24.
QImage InitialsBadge(const QString &Initials, int Edge)
{
    // Drawn eight times larger, then scaled down: smooth edges and letters.
    const int big = 8 * std::max(1, Edge);
    QImage img(big, big, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is scaled; painting has to be
        // finished before the image is read.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(0x87B8DE));
        p.drawEllipse(QRectF(0, 0, big, big));
        QFont f = p.font();
        f.setPixelSize(big * 2 / 5);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, big, big), Qt::AlignCenter, Initials);
    }
    return img.scaled(Edge, Edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Works out picture, caption and hint from the account state without touching a widget. Signed out
// shows the given image and the sign-in text; signed in shows the photo, or the initials badge if
// there is no photo or its data cannot be decoded.
TAccountButtonLook AccountButtonLook(const TAccountState &State, int Dpi, const QImage &SignedOut,
                                     const std::function<QString(int)> &Text)
{
    // 24 pixels at 96 dpi, so 36 at 144 dpi. UpdateAzureButton computes its icon size by the same
    // formula, and the two must stay equal or the icon is scaled a second time.
    const int edge = 24 * Dpi / 96;
    // The built-in English text stands in when no translator is given or it returns an empty
    // string, so the button is not left without a caption.
    const auto text = [&Text](int Id, const char *Fallback) {
        const QString t = Text ? Text(Id) : QString();
        return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
    };
    TAccountButtonLook look;
    if (!State.Authorized) {
        look.Glyph = SignedOut.isNull() ? QImage() : SignedOut.scaled(edge, edge, Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation);
        look.Caption = look.Hint = text(4360, "Sign in");
        return look;
    }
    QImage photo;
    if (!State.Photo.isEmpty() && photo.loadFromData(State.Photo)) {
        // Rounding the corners needs an alpha channel, which a decoded photo may lack. It is done
        // at full size, so the smooth scaling afterwards also softens the round edge. A photo that
        // is not square is squeezed to fit.
        photo = photo.convertToFormat(QImage::Format_ARGB32);
        MakeRoundBitmapAlpha(photo);
        look.Glyph = photo.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        look.Glyph = InitialsBadge(State.Initials, edge);
        look.Badge = true;
    }
    // The display name is preferred, then the user name. If both are empty the button carries the
    // plain signed-in text.
    const QString name = !State.DisplayName.isEmpty() ? State.DisplayName : State.UserName;
    if (!name.isEmpty()) {
        look.Caption = name;
        QString hint = text(4363, "Signed in as %s");
        // A translation may lack the placeholder; the name is then appended after a space. "Signed
        // in as %s" with Anna becomes "Signed in as Anna", while "Signed in" would become "Signed
        // in Anna".
        look.Hint = hint.contains(QLatin1String("%s")) ? hint.replace(QLatin1String("%s"), name) : hint + u' ' + name;
    } else {
        look.Caption = look.Hint = text(4362, "Signed in");
    }
    return look;
}

// ---------------------------------------------------------------- the window

TWindowLooks::TWindowLooks(TqozMWnd4 &Window) : W(Window) {}

// Defined here, where theme_watch.h is included, because destroying the owned watch needs the
// complete type.
TWindowLooks::~TWindowLooks() = default;

// Creates the watch on the session bus and connects it to DoThemeChanged. The callback is set
// before Start, so a change reported during the start is not lost. It captures this object, which
// owns the watch.
void TWindowLooks::StartThemeWatch()
{
    fThemeWatch = std::make_unique<TThemeWatch>(QDBusConnection::sessionBus());
    fThemeWatch->OnChanged = [this](bool AppsLight, bool SystemLight) { DoThemeChanged(AppsLight, SystemLight); };
    fThemeWatch->Start();
}

// Reacts to a desktop change. The SystemLight value is logged but does not influence the look. The
// parameter AppsLight hides the member of the same name, hence the this-> further down.
void TWindowLooks::DoThemeChanged(bool AppsLight, bool SystemLight)
{
    W.DoLog(QStringLiteral("Theme changed: applications %1, system %2")
                .arg(AppsLight ? QStringLiteral("light") : QStringLiteral("dark"),
                     SystemLight ? QStringLiteral("light") : QStringLiteral("dark")),
            0);
    (void)SystemLight;
    // The stored look follows the desktop unless the user fixed it; a change
    // of the value applies the look (ApplySettingChange).
    const QString dialogs = QStringLiteral("Dialogs");
    // With automatic change off, the stored setting and the current look both stay as they are.
    if (!W.Settings().Bool(dialogs, QStringLiteral("AutoThemeChange")))
        return;
    if (W.Settings().Bool(dialogs, QStringLiteral("AppsLight")) != AppsLight)
        W.Settings().SetValue(dialogs, QStringLiteral("AppsLight"), AppsLight);
    // ApplySkin records the look it applied in the member, so this runs only if the look still
    // differs, for example when the setting already held the new value and nothing was stored
    // above. It avoids applying the same look twice.
    if (this->AppsLight != AppsLight)
        ApplySkin();
}

// Applies the look named by the stored setting, so the setting must be written before the call. It
// can be called repeatedly, and does nothing while the phrase views do not exist. Colour globals
// are set before the widgets that read them.
void TWindowLooks::ApplySkin()
{
    TPhraseViews *views = W.PhraseViews();
    if (!views)
        return;
    const bool light = W.Settings().Bool(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"));
    // The themed icon names and their dark form.
    ThemedIcons = true;
    DarkAppTheme = !light;
    // The keyboard hook stays: the window is not made again for the new look.
    QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"));
    // The palette is taken from the new style here, before that style is handed over or deleted
    // below. If Fusion cannot be created, the application's current palette serves instead.
    const TSkin skin = SkinFor(light, style ? style->standardPalette() : QApplication::palette());
    // QApplication takes ownership of a style it is given. When Fusion is already active the new
    // object is not handed over and has to be deleted here, or each change of look would leak one.
    if (style && QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(style);
    else
        delete style;
    // Comes after the style change, so the light palette is that of the style now in use. The tree
    // palettes below start from this one.
    QApplication::setPalette(light ? QApplication::style()->standardPalette() : DarkPalette());
    SetThemeColors(light);
    AppsLight = light;
    GoodColorStr = skin.GoodColorStr;
    BadColorStr = skin.BadColorStr;
    BackCtrlColor = skin.BackCtrlColor;
    TextCtrlColor = skin.TextCtrlColor;
    LinkColor = ThemeColor(5);
    // The trees: selection colours of the look, the rows' own colours adapted.
    for (QTreeView *tree : {static_cast<QTreeView *>(views->DirTree()),
                            static_cast<QTreeView *>(views->PhrasesTree()),
                            W.MainPopups() ? W.MainPopups()->ListTree : nullptr}) {
        // The list tree is null until the main pop-ups exist.
        if (!tree)
            continue;
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Active, QPalette::Highlight, ToQColor(ThemeColor(11)));
        // A tree without focus shows its selection in entry 12 instead of entry 11, so the user
        // can see which tree has the keyboard.
        p.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(ThemeColor(12)));
        p.setColor(QPalette::Active, QPalette::HighlightedText, ToQColor(TextCtrlColor));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(TextCtrlColor));
        p.setColor(QPalette::Base, ToQColor(BackCtrlColor));
        p.setColor(QPalette::Text, ToQColor(TextCtrlColor));
        tree->setPalette(p);
    }
    // Starts from the look already in the model, so settings other than the two changed here are
    // kept.
    TRowLook look = views->DirModel().Look();
    look.AppsLight = light;
    look.AutoDarkColors = W.Settings().Bool(QStringLiteral("Popup"), QStringLiteral("AutoDarkColors"));
    views->SetLook(look);
    // The search bar's info label: link colour and the label colour of the look.
    if (TMainPopups *popups = W.MainPopups(); popups && popups->SearchInfoLbl) {
        QPalette p = popups->SearchInfoLbl->palette();
        p.setColor(QPalette::Link, ToQColor(ThemeColor(5)));
        p.setColor(QPalette::WindowText, ToQColor(TextCtrlColor));
        p.setColor(QPalette::Window, ToQColor(skin.SearchLabelColor));
        popups->SearchInfoLbl->setPalette(p);
    }
    // The ribbon: its scheme and the icons of the look.
    if (TRibbon *ribbon = W.Ribbon()) {
        ribbon->setProperty("ColorScheme", skin.RibbonScheme);
        ApplyActionIcons([this](const QString &Name) { return W.NamedAction(Name); }, !light);
        // The macro group's pictures, set in place: one of its menus may be open.
        if (TRibbonGroup *macros = ribbon->Group(QStringLiteral("MacrosBar"));
            macros && W.EditorFrames())
            W.EditorFrames()->UpdateRibbonMacroImages(macros->Bar());
    }
    // Called with or without a ribbon; the method returns by itself if there is none.
    UpdateAzureButton();
    UpdatePopupColors();
    W.StatusBar().RefreshStatusBar();
    W.DoLog(QStringLiteral("Theme applied: %1").arg(light ? QStringLiteral("light") : QStringLiteral("dark")), 0);
}

// Creates the button on the first call with a ribbon and refreshes it on that and later calls. The
// ribbon is its parent and so deletes it.
void TWindowLooks::UpdateAzureButton()
{
    TRibbon *ribbon = W.Ribbon();
    if (!ribbon)
        return;
    if (!AzureAccountBtn) {
        AzureAccountBtn = new QToolButton(ribbon);
        AzureAccountBtn->setObjectName(QStringLiteral("AzureAccountBtn"));
        AzureAccountBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        AzureAccountBtn->setAutoRaise(true);
        ribbon->setCornerWidget(AzureAccountBtn, Qt::TopRightCorner);
        // Connected inside the creation branch; connecting on each refresh would make one click
        // run the handler several times.
        QObject::connect(AzureAccountBtn, &QToolButton::clicked, &W,
                         [this] { W.MainServices().AzureAccountBtnClick(); });
    }
    // Falls back to 96 if the window reports no resolution. At 144 dpi the icon is 36 pixels wide
    // and the button at least 42 high.
    const int dpi = W.logicalDpiX() > 0 ? W.logicalDpiX() : 96;
    // Without a state provider a default-constructed state is shown.
    const TAccountState state = AccountState ? AccountState() : TAccountState();
    const int edge = 24 * dpi / 96;
    const QImage signedOut = QIcon::fromTheme(QStringLiteral("avatar-default"),
                                              QIcon::fromTheme(QStringLiteral("avatar-default-symbolic")))
                                 .pixmap(edge, edge)
                                 .toImage();
    const TAccountButtonLook look =
        AccountButtonLook(state, dpi, signedOut, [](int Id) { return AppLanguage().TranslateStr(Id); });
    AzureAccountBtn->setMinimumHeight(28 * dpi / 96);
    AzureAccountBtn->setIconSize(QSize(edge, edge));
    AzureAccountBtn->setIcon(look.Glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(look.Glyph)));
    AzureAccountBtn->setText(look.Caption);
    AzureAccountBtn->setToolTip(look.Hint);
    // Where it is, once laid out (the debug log of the display runs).
    QTimer::singleShot(0, &W, [this] {
        if (AzureAccountBtn && AzureAccountBtn->isVisible()) {
            const QPoint c = AzureAccountBtn->mapTo(&W, AzureAccountBtn->rect().center());
            W.DoLog(QStringLiteral("Account button: %1 at %2,%3").arg(AzureAccountBtn->text()).arg(c.x()).arg(c.y()), 3);
        }
    });
}

// Reads the colours now in the caret pop-up, not the settings. Without that menu the four slots
// are empty and the result is clMenu.
TColor TWindowLooks::NearestPopupBackground(int Column) const
{
    std::array<TColor, 4> c{};
    for (int i = 0; i < 4; ++i)
        c[size_t(i)] = W.PopupCommands().CursorPopup() ? W.PopupCommands().CursorPopup()->GetBackgroundColor(i) : kNoPopupColor;
    return NearestPopupColor(c, Column, clMenu);
}

// As for the background, but an empty result falls back to clMenuHighlight.
TColor TWindowLooks::NearestPopupHighlight(int Column) const
{
    std::array<TColor, 4> c{};
    for (int i = 0; i < 4; ++i)
        c[size_t(i)] = W.PopupCommands().CursorPopup() ? W.PopupCommands().CursorPopup()->GetHighlightColor(i) : kNoPopupColor;
    return NearestPopupColor(c, Column, clMenuHighlight);
}

// Reads the four colour sets from the settings and gives them to both menus. If either menu is
// missing, neither is changed.
void TWindowLooks::UpdatePopupColors()
{
    TExPopupMenu *cursorPopup = W.PopupCommands().CursorPopup(), *trayPopup = W.PopupCommands().TrayPopup();
    if (!cursorPopup || !trayPopup)
        return;
    // The index is the set number CaretPopupColors expects, so the order must match. Two lists are
    // needed because the setting names differ: set 1 reads "PopupAutotextBackgroundColor" but
    // "PopupAutoTextColor". The empty first name gives "PopupBackgroundColor".
    static constexpr const char *kBack[] = {"", "Autotext", "Hotkey", "Hot"};
    static constexpr const char *kText[] = {"", "Auto", "Hotkey", "Hot"};
    const QString popup = QStringLiteral("Popup");
    std::array<TPopupColorSet, 4> sets;
    for (int i = 0; i < 4; ++i) {
        const auto colour = [this, &popup](const QString &Name) {
            return TColor(quint32(W.Settings().Value(popup, Name).toLongLong()));
        };
        sets[size_t(i)].Background = colour(QStringLiteral("Popup%1BackgroundColor").arg(QLatin1String(kBack[i])));
        sets[size_t(i)].Highlight = colour(QStringLiteral("Popup%1HighlightColor").arg(QLatin1String(kBack[i])));
        sets[size_t(i)].Text = colour(QStringLiteral("Popup%1TextColor").arg(QLatin1String(kText[i])));
        sets[size_t(i)].SelectedText =
            colour(QStringLiteral("Popup%1TextColorSelected").arg(QLatin1String(kText[i])));
    }
    // The tray pop-up: its caption in column 0, each column its own set.
    trayPopup->SetCapIndex(0);
    // The tray menu gets the sets as stored, without the neighbour search, so an empty colour is
    // passed on as kNoPopupColor.
    for (int i = 0; i < 4; ++i) {
        const TPopupColorSet &s = sets[size_t(i)];
        trayPopup->SetTextColor(i, s.Text);
        trayPopup->SetHighlightTextColor(i, s.SelectedText);
        trayPopup->SetBackgroundColor(i, s.Background);
        trayPopup->SetHighlightColor(i, s.Highlight);
    }
    // The caret pop-up: by the column layout, the empty columns coloured as their neighbours.
    const MenuColumnLayout &l = MenuColumns();
    const TPopupColumnColors c = CaretPopupColors(sets, l.description, l.autotext, l.hotkey, l.number,
                                                  clMenu, clMenuHighlight);
    // The caption column follows the description; a hidden one, or one beyond the four slots, puts
    // the caption in column 0.
    cursorPopup->SetCapIndex(l.description >= 0 && l.description <= 3 ? l.description : 0);
    for (int i = 0; i < 4; ++i) {
        cursorPopup->SetTextColor(i, c.Text[size_t(i)]);
        cursorPopup->SetHighlightTextColor(i, c.SelectedText[size_t(i)]);
        cursorPopup->SetBackgroundColor(i, c.Background[size_t(i)]);
        cursorPopup->SetHighlightColor(i, c.Highlight[size_t(i)]);
    }
    // Read back after the loop, so it holds the final background of the caption column, including
    // one filled from a neighbour.
    NormalColor = cursorPopup->GetBackgroundColor(cursorPopup->CapIndex());
    W.PopupCommands().UpdatePopupQuickKeys();
}

} // namespace bvx
