// Other programs' snippet files as the imports read them: the first byte
// chooses the kind (XML snippets into a phrase tree, binary phrase files,
// item exports, line files, glossaries, hotkey scripts), the rest is the file.
#include "fuzz_target.h"

#include "datatools/foreign_snippets.h"
#include "datatools/hotstring_import.h"
#include "datatools/main_data_tools.h"
#include "phrasedata/test_doubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace bvx;

BVX_FUZZ_TARGET
{
    if (Size == 0)
        return 0;
    const QByteArray bytes = fuzz::Bytes(Data + 1, Size - 1);
    const QString text = DecodeSnippetText(bytes);
    switch (Data[0] % 6) {
    case 0: {
        test::TreeFixture t;
        const QString file = t.temp.filePath(QStringLiteral("fuzz.bvy"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(bytes);
        f.close();
        TMainDataTools tools;
        try {
            tools.ImportBreevyFile(file, t.file);
        } catch (const std::runtime_error &) {
            // Damaged files are refused with the reader's error.
        }
        break;
    }
    case 1: {
        std::vector<TSpfRecord> records;
        QString error;
        if (ReadSpfRecords(bytes, records, error))
            for (const TSpfRecord &r : records)
                (void)ConvertSpfMacros(r.Content);
        (void)ConvertSpfMacros(text);
        break;
    }
    case 2:
        for (const TShortKeysItem &i : ParseShortKeysText(text))
            (void)ConvertShortKeysMacros(i.Lines.join(QLatin1String("\r\n")));
        (void)ConvertShortKeysMacros(text);
        break;
    case 3:
        (void)ParseTexterText(text);
        (void)ConvertTexterScript(text);
        (void)ConvertBreevyMacros(text);
        break;
    case 4:
        for (const TGlossaryEntry &e : ParseGlossaryText(text))
            (void)GlossaryAutotexts(e);
        (void)KeyCodesToHotkey(text.left(64));
        (void)DurationToMilliseconds(text);
        break;
    default:
        (void)ParseHotstrings(DecodeScriptText(bytes));
        break;
    }
    return 0;
}
