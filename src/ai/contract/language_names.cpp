#include "ai/contract/params_text.h"

#include <algorithm>

namespace bvx
{

namespace
{

struct TLanguageName {
    const char16_t *Code;
    const char16_t *Name;
};

// The two-letter codes with the first English name the standard gives, in
// the order of the names.
constexpr TLanguageName kLanguages[] = {
    {u"ab", u"Abkhazian"}, {u"aa", u"Afar"}, {u"af", u"Afrikaans"}, {u"ak", u"Akan"},
    {u"sq", u"Albanian"}, {u"am", u"Amharic"}, {u"ar", u"Arabic"}, {u"an", u"Aragonese"},
    {u"hy", u"Armenian"}, {u"as", u"Assamese"}, {u"av", u"Avaric"}, {u"ae", u"Avestan"},
    {u"ay", u"Aymara"}, {u"az", u"Azerbaijani"}, {u"bm", u"Bambara"}, {u"ba", u"Bashkir"},
    {u"eu", u"Basque"}, {u"be", u"Belarusian"}, {u"bn", u"Bengali"}, {u"bi", u"Bislama"},
    {u"bs", u"Bosnian"}, {u"br", u"Breton"}, {u"bg", u"Bulgarian"}, {u"my", u"Burmese"},
    {u"ca", u"Catalan"}, {u"km", u"Central Khmer"}, {u"ch", u"Chamorro"}, {u"ce", u"Chechen"},
    {u"ny", u"Chichewa"}, {u"zh", u"Chinese"}, {u"cu", u"Church Slavonic"}, {u"cv", u"Chuvash"},
    {u"kw", u"Cornish"}, {u"co", u"Corsican"}, {u"cr", u"Cree"}, {u"hr", u"Croatian"},
    {u"cs", u"Czech"}, {u"da", u"Danish"}, {u"dv", u"Divehi"}, {u"nl", u"Dutch"},
    {u"dz", u"Dzongkha"}, {u"en", u"English"}, {u"eo", u"Esperanto"}, {u"et", u"Estonian"},
    {u"ee", u"Ewe"}, {u"fo", u"Faroese"}, {u"fj", u"Fijian"}, {u"fi", u"Finnish"},
    {u"fr", u"French"}, {u"ff", u"Fulah"}, {u"gd", u"Gaelic"}, {u"gl", u"Galician"},
    {u"lg", u"Ganda"}, {u"ka", u"Georgian"}, {u"de", u"German"}, {u"el", u"Greek"},
    {u"gn", u"Guarani"}, {u"gu", u"Gujarati"}, {u"ht", u"Haitian"}, {u"ha", u"Hausa"},
    {u"he", u"Hebrew"}, {u"hz", u"Herero"}, {u"hi", u"Hindi"}, {u"ho", u"Hiri Motu"},
    {u"hu", u"Hungarian"}, {u"is", u"Icelandic"}, {u"io", u"Ido"}, {u"ig", u"Igbo"},
    {u"id", u"Indonesian"}, {u"ia", u"Interlingua"}, {u"ie", u"Interlingue"}, {u"iu", u"Inuktitut"},
    {u"ik", u"Inupiaq"}, {u"ga", u"Irish"}, {u"it", u"Italian"}, {u"ja", u"Japanese"},
    {u"jv", u"Javanese"}, {u"kl", u"Kalaallisut"}, {u"kn", u"Kannada"}, {u"kr", u"Kanuri"},
    {u"ks", u"Kashmiri"}, {u"kk", u"Kazakh"}, {u"ki", u"Kikuyu"}, {u"rw", u"Kinyarwanda"},
    {u"ky", u"Kirghiz"}, {u"kv", u"Komi"}, {u"kg", u"Kongo"}, {u"ko", u"Korean"},
    {u"kj", u"Kuanyama"}, {u"ku", u"Kurdish"}, {u"lo", u"Lao"}, {u"la", u"Latin"},
    {u"lv", u"Latvian"}, {u"li", u"Limburgan"}, {u"ln", u"Lingala"}, {u"lt", u"Lithuanian"},
    {u"lu", u"Luba-Katanga"}, {u"lb", u"Luxembourgish"}, {u"mk", u"Macedonian"}, {u"mg", u"Malagasy"},
    {u"ms", u"Malay"}, {u"ml", u"Malayalam"}, {u"mt", u"Maltese"}, {u"gv", u"Manx"},
    {u"mi", u"Maori"}, {u"mr", u"Marathi"}, {u"mh", u"Marshallese"}, {u"mn", u"Mongolian"},
    {u"na", u"Nauru"}, {u"nv", u"Navajo"}, {u"ng", u"Ndonga"}, {u"ne", u"Nepali"},
    {u"nd", u"North Ndebele"}, {u"se", u"Northern Sami"}, {u"no", u"Norwegian"},
    {u"nb", u"Norwegian Bokm\u00e5l"}, {u"nn", u"Norwegian Nynorsk"}, {u"oc", u"Occitan"},
    {u"oj", u"Ojibwa"}, {u"or", u"Oriya"}, {u"om", u"Oromo"}, {u"os", u"Ossetian"},
    {u"pi", u"Pali"}, {u"pa", u"Panjabi"}, {u"fa", u"Persian"}, {u"pl", u"Polish"},
    {u"pt", u"Portuguese"}, {u"ps", u"Pushto"}, {u"qu", u"Quechua"}, {u"ro", u"Romanian"},
    {u"rm", u"Romansh"}, {u"rn", u"Rundi"}, {u"ru", u"Russian"}, {u"sm", u"Samoan"},
    {u"sg", u"Sango"}, {u"sa", u"Sanskrit"}, {u"sc", u"Sardinian"}, {u"sr", u"Serbian"},
    {u"sn", u"Shona"}, {u"ii", u"Sichuan Yi"}, {u"sd", u"Sindhi"}, {u"si", u"Sinhala"},
    {u"sk", u"Slovak"}, {u"sl", u"Slovenian"}, {u"so", u"Somali"}, {u"nr", u"South Ndebele"},
    {u"st", u"Southern Sotho"}, {u"es", u"Spanish"}, {u"su", u"Sundanese"}, {u"sw", u"Swahili"},
    {u"ss", u"Swati"}, {u"sv", u"Swedish"}, {u"tl", u"Tagalog"}, {u"ty", u"Tahitian"},
    {u"tg", u"Tajik"}, {u"ta", u"Tamil"}, {u"tt", u"Tatar"}, {u"te", u"Telugu"},
    {u"th", u"Thai"}, {u"bo", u"Tibetan"}, {u"ti", u"Tigrinya"}, {u"to", u"Tonga"},
    {u"ts", u"Tsonga"}, {u"tn", u"Tswana"}, {u"tr", u"Turkish"}, {u"tk", u"Turkmen"},
    {u"tw", u"Twi"}, {u"ug", u"Uighur"}, {u"uk", u"Ukrainian"}, {u"ur", u"Urdu"},
    {u"uz", u"Uzbek"}, {u"ve", u"Venda"}, {u"vi", u"Vietnamese"}, {u"vo", u"Volap\u00fck"},
    {u"wa", u"Walloon"}, {u"cy", u"Welsh"}, {u"fy", u"Western Frisian"}, {u"wo", u"Wolof"},
    {u"xh", u"Xhosa"}, {u"yi", u"Yiddish"}, {u"yo", u"Yoruba"}, {u"za", u"Zhuang"},
    {u"zu", u"Zulu"},
};

static_assert(std::size(kLanguages) == 183);

} // namespace

std::u16string LanguageNameFromCode(std::u16string_view Code)
{
    if (Code.empty())
        return {};
    std::u16string code(Code);
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
    for (const TLanguageName &l : kLanguages)
        if (code == l.Code)
            return l.Name;
    return {};
}

} // namespace bvx
