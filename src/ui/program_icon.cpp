// The program's own icon and the icon-theme images that stand in for the
// icon files the program does not carry.
#include "ui/dpi_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>

#include <algorithm>

namespace bvx
{

QIcon ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/brevantix/icons/hicolor/%1x%1/apps/brevantix.png").arg(s), QSize(s, s));
        return i;
    }();
    return icon;
}

QImage PopupLogo(int Scale)
{
    const int scale = std::max(1, Scale);
    // The picture is drawn anew at the size asked for (the SVG image reader).
    QImageReader reader(QStringLiteral(":/brevantix/icons/popup_logo.svg"));
    reader.setScaledSize(QSize(84, 14) * scale);
    QImage logo = reader.read();
    if (logo.isNull())
        return logo;
    logo = logo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    logo.setDevicePixelRatio(scale);
    return logo;
}

QString ThemeIconName(const QString &ResName)
{
    QString name = ResName;
    name.replace(QLatin1String("DARK_"), QString());
    if (name.endsWith(QLatin1String("_DISABLED")))
        name.chop(9);
    // The notification-area images are the program's own icon.
    if (name.startsWith(QLatin1String("TRAY_ICON_")))
        return QStringLiteral("brevantix");
    struct TThemeName {
        const char *Res;
        const char *Theme;
    };
    static constexpr TThemeName kNames[] = {
        {"BUTTON_ICON_2", "document-open"}, // browse for a file or folder
        {"BUTTON_ICON_3", "edit-delete"},
        {"BUTTON_ICON_18", "list-add"},     // add a row or section
        {"BUTTON_ICON_19", "list-remove"},  // remove a row or section
        {"BUTTON_ICON_20", "edit-clear"},   // clear the text of an edit
        {"BUTTON_ICON_26", "edit-paste"},   // paste from the clipboard history
        // The rows of the trigger list.
        {"BUTTON_ICON_27", "format-text-bold"},      // case-sensitive autotext
        {"BUTTON_ICON_31", "media-playback-start"},  // pastes automatically
        {"BUTTON_ICON_34", "edit-delete"},           // delete a trigger
        {"BUTTON_ICON_35", "dialog-question"},       // confirms before pasting
        {"BUTTON_ICON_39", "format-justify-fill"},   // position in the word: default
        {"BUTTON_ICON_40", "format-justify-center"}, // entire word
        {"BUTTON_ICON_42", "format-justify-right"},  // end of the word
        {"BUTTON_ICON_43", "format-justify-left"},   // middle of the word
        {"BUTTON_ICON_45", "media-seek-forward"},    // on fast typing only
        {"BUTTON_ICON_46", "media-playback-pause"},  // on a typing pause
        // The macro menu's pictures of macros and groups.
        {"MENU_ICON_1", "edit-paste"},             // clipboard macros
        {"MENU_ICON_4", "document-edit"},          // form fields
        {"MENU_ICON_5", "input-keyboard"},         // input
        {"MENU_ICON_15", "accessories-calculator"}, // calc
        {"MENU_ICON_16", "web-browser"},           // web address
        {"MENU_ICON_17", "mail-message-new"},      // mail
        {"MENU_ICON_33", "media-record"},          // recorded actions
        {"MENU_ICON_34", "x-office-calendar"},     // calendar field
        {"MENU_ICON_35", "checkbox-checked"},      // check box field
        {"MENU_ICON_36", "view-list"},             // group of fields
        {"MENU_ICON_37", "radio-checked"},         // radio field
        {"MENU_ICON_38", "insert-text"},           // edit field
        {"MISC_ICON_1", "dialog-warning"},
        {"MISC_ICON_3", "edit-copy"},                // autotext used elsewhere
        {"MISC_ICON_4", "document-properties"},
        {"MISC_ICON_5", "preferences-system"},       // expert position options
    };
    for (const TThemeName &n : kNames)
        if (name == QLatin1String(n.Res))
            return QLatin1String(n.Theme);
    return {};
}

QImage ThemeIconImage(const QString &ResName, int Size)
{
    const QString theme = ThemeIconName(ResName);
    if (theme.isEmpty() || Size <= 0)
        return {};
    QIcon icon;
    if (theme == QLatin1String("brevantix")) {
        icon = ProgramIcon();
    } else {
        // A desktop without an icon theme of its own gets Adwaita's; its
        // action icons come in the symbolic form.
        static const bool fallbackSet = [] {
            // The icon folders of the XDG data folders, also where no
            // desktop platform names them.
            QStringList paths = QIcon::themeSearchPaths();
            for (const QString &d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
                if (!paths.contains(d + QStringLiteral("/icons")))
                    paths << d + QStringLiteral("/icons");
            QIcon::setThemeSearchPaths(paths);
            if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
                QIcon::setThemeName(QStringLiteral("Adwaita"));
            else if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
                QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
            return true;
        }();
        (void)fallbackSet;
        icon = QIcon::fromTheme(theme);
        if (icon.isNull())
            icon = QIcon::fromTheme(theme + QStringLiteral("-symbolic"));
        if (icon.isNull())
            icon = ProgramIcon();
    }
    const QIcon::Mode mode = ResName.endsWith(QLatin1String("_DISABLED")) ? QIcon::Disabled : QIcon::Normal;
    QImage img = icon.pixmap(QSize(Size, Size), 1.0, mode).toImage();
    if (!img.isNull() && img.width() != Size)
        img = img.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

} // namespace bvx
