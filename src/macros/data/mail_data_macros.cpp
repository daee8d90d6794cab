// The macros that read the mail item the mail add-in handed over last, and
// the name and gender routines beside them.
#include "foundation/text_splitting.h"
#include "macros/data/data_macros.h"
#include "macros/data/mail_names.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"

namespace bvx
{

namespace
{

// Takes the add-in's current mail item; a new one clears what was derived
// from the last one.
void RefreshMailItem()
{
    // A missing port or a failed read ends in an empty item, so fields that a failed read had
    // already filled are dropped and the macros don't mix them with real data.
    const auto &read = DataMacroPorts().ReadMailItem;
    TMailItemFields item;
    if (!read || !read(item))
        item = TMailItemFields();
    if (!(item == MailItemData().Item)) {
        // Clearing replaces the whole state, Item included, so the new item has to be stored after
        // it. It also resets Analysed, which makes the next AnalyzeMailSender run again; an equal
        // item keeps its derived names.
        ClearMailItemData();
        MailItemData().Item = item;
    }
}

// Cuts at whichever of blank, hyphen or dot comes first, so "Anna-Lena" gives "Anna". A name
// without any of them comes back whole.
QString FirstNamePart(const QString &Name)
{
    qsizetype cut = Name.size();
    for (const QChar c : {QChar(u' '), QChar(u'-'), QChar(u'.')}) {
        const qsizetype at = Name.indexOf(c);
        if (at >= 0 && at < cut)
            cut = at;
    }
    return Name.left(cut);
}

// " -exec" found outside escapes, case ignored.
bool TakeExecOption(QString &Text)
{
    const QString opt = u" -exec"_qs;
    for (qsizetype at = Text.indexOf(opt, 0, Qt::CaseInsensitive); at >= 0;
         at = Text.indexOf(opt, at + 1, Qt::CaseInsensitive)) {
        // A backslash directly before the blank marks the option as plain text; the search then
        // goes on one character later and may still find an unescaped one.
        if (at > 0 && Text[at - 1] == u'\\')
            continue;
        Text.remove(at, opt.size());
        Text = Text.trimmed();
        return true;
    }
    return false;
}

} // namespace

bool HandleOlMailDataMacro(const QString &P)
{
    // The option is searched with its leading blank, so a blank is put in front to let "-exec" be
    // found at the very start of the parameter too.
    QString field = u' ' + P;
    const bool exec = TakeExecOption(field);
    field = field.trimmed().toLower();
    // The order matters: the analysis works on the stored item and runs once for it, so the item
    // must be refreshed first. The table below copies the derived names and therefore has to be
    // built after both calls.
    RefreshMailItem();
    AnalyzeMailSender();
    const TMailItemState &st = MailItemData();
    const TMailItemFields &m = st.Item;
    const QHash<QString, QString> texts{{u"fromname"_qs, m.FromName},
                                        {u"fromtitle"_qs, st.FromTitle},
                                        {u"fromfirstname"_qs, st.FromFirstName},
                                        {u"fromlastname"_qs, st.FromLastName},
                                        {u"frommail"_qs, m.FromMail},
                                        {u"to"_qs, m.To},
                                        {u"replynames"_qs, m.ReplyNames},
                                        {u"onbehalf"_qs, m.OnBehalf},
                                        {u"bcc"_qs, m.Bcc},
                                        {u"cc"_qs, m.Cc},
                                        {u"subject"_qs, m.Subject},
                                        {u"body"_qs, m.Body},
                                        {u"htmlbody"_qs, m.HtmlBody},
                                        {u"rtfbody"_qs, m.RtfBody},
                                        {u"companies"_qs, m.Companies},
                                        {u"address"_qs, m.Address},
                                        {u"company"_qs, m.Company},
                                        {u"nickname"_qs, m.NickName},
                                        {u"date"_qs, m.CreationDate}};
    QString value;
    if (const auto it = texts.constFind(field); it != texts.cend())
        value = it.value();
    else if (field == u"gender")
        value = QString::number(m.Gender != 0 ? m.Gender
                                              : GuessGender(FirstNamePart(st.FromFirstName)));
    else if (field == u"formal")
        value = st.Formal ? u"1"_qs : u"0"_qs;
    else if (field == u"lang")
        value = MailLanguage();
    else if (field == u"attachments")
        value = QString::number(m.Attachments);
    else if (field == u"security")
        value = QString::number(m.SecurityKind);
    else {
        MacroResult.clear();
        MacroErrorDetail = QStringLiteral("Unknown mail field: %1").arg(field);
        return false;
    }
    // Mail text from outside is output as it stands unless -exec asks to run
    // the macros in it.
    if (!exec)
        EscapeMacroText(value);
    // Reached for known fields, with an empty value too; an unknown field has already returned
    // false with an empty result and the field name as detail.
    MacroResult = value;
    return true;
}

// Takes the parameter itself as the mail body, not the body of the current item. Finding no name
// is no failure: the result is then empty and the macro still succeeds.
bool HandleFindNameMacro(const QString &P)
{
    MacroResult = NameFromMailBody(P);
    return true;
}

// Looks the whole trimmed text up, unlike the gender field above, which first cuts the name at a
// blank, hyphen or dot.
bool HandleDetectGenderMacro(const QString &P)
{
    MacroResult = QString::number(GuessGender(P.trimmed()));
    return true;
}

bool HandleMtGenderSwitchMacro(const QString &P)
{
    bool ok = false;
    // A value that is absent, not a number or below 1 falls back to 3. For the parts a, b and c, a
    // 2 picks b, the fallback picks c, and a 4 gives an empty result because it lies past the end.
    int n = MacroState().TempMacroValues.value(u"salutasense"_qs).trimmed().toInt(&ok);
    if (!ok || n < 1)
        n = 3;
    TSplitResult parts;
    SplitText(P, parts, u"|");
    MacroResult = n <= parts.size() ? parts[n - 1] : QString();
    return true;
}

} // namespace bvx
