// The language of the program's texts: the language data beside the program,
// the language the settings choose, and the texts the lower layers look up.
#include "mainwindow/frame/window_language.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/services/main_services.h"

#include "expansion/keybd.h"
#include "macros/macro_dispatch.h"
#include "phrasedata/services.h"
#include "ui/language.h"

#include <QApplication>
#include <QFileInfo>

namespace bvx
{

namespace
{

// The phrase tree's texts (default descriptions, the trash folder) come from
// the program's translator.
class TAppLanguageTexts : public LanguageTexts
{
public:
    QString TranslateStr(int id) const override { return AppLanguage().TranslateStr(id); }
};

} // namespace

TWindowLanguage::TWindowLanguage(TqozMWnd4 &Window) : W(Window) {}

void TWindowLanguage::LoadLanguageData()
{
    AppTitle = QApplication::applicationDisplayName();
    AppVersionText = QCoreApplication::applicationVersion();
    // Without the file the texts stay empty; start-up is not held up by a
    // message box for it.
    const QString file = W.Paths().ProgramFolder + QStringLiteral("qozlang.dat");
    if (QFileInfo::exists(file)) {
        AppLanguage().SetSource(file);
    } else {
        W.DoLog(QStringLiteral("Language data not found: ") + file, 8);
        AppLanguage().SetSource(QString());
    }
    static TAppLanguageTexts texts;
    Services().language = &texts;
    MacroDispatchHooks().TranslateStr = [](int Id) { return AppLanguage().TranslateStr(Id); };
    // Until the settings are read, their default holds: the desktop's language.
    ApplyLanguage();
}

void TWindowLanguage::RemoveLanguageHooks()
{
    Services().language = nullptr;
    MacroDispatchHooks().TranslateStr = nullptr;
}

void TWindowLanguage::ApplyLanguage()
{
    TFTLanguage &lang = AppLanguage();
    // Stored 0 follows the desktop's language (the first language when the
    // data has none for it); n chooses language n-1.
    const int stored = W.Settings().Int(QStringLiteral("Dialogs"), QStringLiteral("Language"));
    fDefaultLanguage = stored <= 0;
    const int index = fDefaultLanguage ? qMax(0, lang.IndexOfLangID(UserUILanguage)) : stored - 1;
    const int before = lang.CurrentLanguage();
    lang.SetCurrentLanguage(index);
    if (lang.CurrentLanguage() == before && fLanguageApplied)
        return;
    fLanguageApplied = true;
    W.DoLog(QStringLiteral("Language: ") + lang.CurLanguageName(), 0);
    TranslateUI(fDefaultLanguage);
    W.MainServices().ApplyAIUsageFormat();
}

} // namespace bvx
