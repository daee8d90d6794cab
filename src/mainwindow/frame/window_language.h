#pragma once
// Language of the texts (window_language.cpp): the language data beside the
// program, loaded while the window is created; the language that the
// settings choose, applied at every load and change of Dialogs/Language;
// every caption of the window in it (translation.cpp). The window owns it.

namespace bvx
{

class TqozMWnd4;

class TWindowLanguage
{
public:
    explicit TWindowLanguage(TqozMWnd4 &Window);

    void LoadLanguageData();
    void RemoveLanguageHooks();
    void ApplyLanguage();
    // Every caption of the window and its actions in the current language
    // (translation.cpp); IsDefLang: the desktop's language is meant.
    void TranslateUI(bool IsDefLang);
    // The language follows the desktop's (Dialogs/Language 0).
    bool DefaultLanguage() const { return fDefaultLanguage; }

private:
    TqozMWnd4 &W;
    bool fDefLang = true;
    bool fDefaultLanguage = true, fLanguageApplied = false;
};

} // namespace bvx
