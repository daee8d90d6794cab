// Hunspell behind the phrase editor's spelling, and its live marks.
#include "editors/spell_checker.h"

#include "platform/richtext/rich_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <hunspell.h>

namespace bvx
{

// Holds Hunspell's handle, so its type is needed only in this file.
struct TSpellChecker::THandle {
    Hunhandle *H = nullptr;
};

TSpellChecker::TSpellChecker() = default;

TSpellChecker::~TSpellChecker() { Unload(); }

// The order matters: FindDictionary takes the first match, so a dictionary beside the program wins
// over the system's.
QStringList TSpellChecker::DictionaryFolders()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/dict"), QStringLiteral("/usr/share/hunspell")};
}

QString TSpellChecker::FindDictionary(const QString &Name, const QStringList &Folders)
{
    // Only the file name counts: "/x/en_US.dic" and "en_US" both look for en_US in the given
    // folders.
    QString base = QFileInfo(Name).fileName();
    if (base.endsWith(QLatin1String(".dic"), Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty())
        return QString();
    for (const QString &dir : Folders) {
        const QString dic = QDir(dir).filePath(base + QStringLiteral(".dic"));
        // Hunspell needs both files, so a folder with only one of them is passed over.
        if (QFileInfo::exists(dic) && QFileInfo::exists(QDir(dir).filePath(base + QStringLiteral(".aff"))))
            return dic;
    }
    return QString();
}

// The old dictionary goes first, so a failed load leaves the checker with none and IsCorrect then
// accepts every word.
bool TSpellChecker::Load(const QString &DicPath)
{
    Unload();
    // The last four characters are exchanged: "/d/en_US.dic" gives "/d/en_US.aff". The line below
    // makes sure that they were ".dic".
    const QString aff = DicPath.left(DicPath.size() - 4) + QStringLiteral(".aff");
    if (!DicPath.endsWith(QLatin1String(".dic")) || !QFileInfo::exists(DicPath) || !QFileInfo::exists(aff))
        return false;
    Hunhandle *h = Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(DicPath).constData());
    if (!h)
        return false;
    fHandle = new THandle{h};
    // Words must reach Hunspell in the dictionary's own encoding. A missing name, or one Qt cannot
    // convert, falls back to ISO-8859-1.
    const char *enc = Hunspell_get_dic_encoding(h);
    fEncoding = enc ? QString::fromLatin1(enc) : QStringLiteral("ISO-8859-1");
    if (!QStringConverter::encodingForName(fEncoding.toLatin1().constData()))
        fEncoding = QStringLiteral("ISO-8859-1");
    fUtf8 = fEncoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    fLatin1 = QStringConverter::encodingForName(fEncoding.toLatin1().constData()) == QStringConverter::Latin1;
    fName = QFileInfo(DicPath).completeBaseName();
    return true;
}

// Words given to Hunspell_add vanish with the handle, so SetCustomWordList has to be called again
// after another Load. The ignored words and the list's path stay.
void TSpellChecker::Unload()
{
    if (fHandle) {
        Hunspell_destroy(fHandle->H);
        delete fHandle;
        fHandle = nullptr;
    }
    fName.clear();
}

QByteArray TSpellChecker::Encode(const QString &S) const
{
    // Each word of the text passes here: the two usual encodings directly.
    if (fUtf8)
        return S.toUtf8();
    if (fLatin1)
        return S.toLatin1();
    QStringEncoder enc(fEncoding.toLatin1().constData());
    return enc.encode(S);
}

QString TSpellChecker::Decode(const char *S) const
{
    QStringDecoder dec(fEncoding.toLatin1().constData());
    return dec.decode(QByteArrayView(S));
}

// Call it after Load: without a dictionary only the path is remembered, which is enough for
// AddWord to write the file, but no words reach Hunspell.
void TSpellChecker::SetCustomWordList(const QString &Path)
{
    fCustomPath = Path;
    QFile f(Path);
    if (!fHandle || !f.open(QIODevice::ReadOnly))
        return;
    const QStringList words = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &w : words)
        if (!w.trimmed().isEmpty())
            Hunspell_add(fHandle->H, Encode(w.trimmed()).constData());
}

// With no dictionary loaded all words count as correct, so nothing is marked.
bool TSpellChecker::IsCorrect(const QString &Word) const
{
    if (!fHandle || Word.isEmpty() || fIgnored.contains(Word))
        return true;
    return Hunspell_spell(fHandle->H, Encode(Word).constData()) != 0;
}

QStringList TSpellChecker::Suggest(const QString &Word) const
{
    QStringList out;
    if (!fHandle || Word.isEmpty())
        return out;
    // Hunspell allocates the list and has to free it; Decode makes copies, so the result outlives
    // it.
    char **list = nullptr;
    const int n = Hunspell_suggest(fHandle->H, &list, Encode(Word).constData());
    for (int i = 0; i < n; ++i)
        out << Decode(list[i]);
    if (list)
        Hunspell_free_list(fHandle->H, &list, n);
    return out;
}

// The word counts as correct at once, and is written to the custom list if a path is set.
void TSpellChecker::AddWord(const QString &Word)
{
    const QString w = Word.trimmed();
    if (w.isEmpty())
        return;
    if (fHandle)
        Hunspell_add(fHandle->H, Encode(w).constData());
    if (fCustomPath.isEmpty())
        return;
    // The list is written whole, one word a line.
    QStringList words;
    // Read again from disk, so words added there since SetCustomWordList are kept.
    QFile in(fCustomPath);
    if (in.open(QIODevice::ReadOnly))
        words = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    in.close();
    if (words.contains(w))
        return;
    words << w;
    QDir().mkpath(QFileInfo(fCustomPath).absolutePath());
    // QSaveFile replaces the old list only on commit(), so a failed write leaves that list whole.
    QSaveFile out(fCustomPath);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(words.join(u'\n').toUtf8() + '\n');
        out.commit();
    }
}

// Kept in memory only and compared exactly: ignoring "Foo" does not cover "foo".
void TSpellChecker::IgnoreWord(const QString &Word)
{
    if (!Word.isEmpty())
        fIgnored.insert(Word);
}

// ---------------------------------------------------------------- live marks

namespace
{
// Pos counts from the start of the block, while fragments count from the start of the document. In
// a block at 100, a fragment at 105 with length 4 covers positions 5 to 8. A position in no
// fragment gets the block's own format.
QTextCharFormat FormatAt(const QTextBlock &Block, int Pos)
{
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int start = f.position() - Block.position();
        if (Pos >= start && Pos < start + f.length())
            return f.charFormat();
    }
    return Block.charFormat();
}

// Each word of Text with its offset.
template <class Visit> void ForEachWord(const QString &Text, Visit &&V)
{
    // For "ab cd" the visitor gets (0, 2) and then (3, 2).
    QTextBoundaryFinder bf(QTextBoundaryFinder::Word, Text);
    int start = -1;
    for (int p = 0; p >= 0 && p <= Text.size(); p = bf.toNextBoundary()) {
        bf.setPosition(p);
        const auto reasons = bf.boundaryReasons();
        // The end is handled before the start, because one boundary can close a word and open the
        // next.
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            V(start, p - start);
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = p;
        if (p == Text.size())
            break;
    }
}
} // namespace

TLiveSpelling::TLiveSpelling(QTextDocument *Doc, const TSpellChecker &Checker)
    : QSyntaxHighlighter(Doc), fChecker(Checker)
{
}

void TLiveSpelling::SetActive(bool Value)
{
    if (Value == fActive)
        return;
    fActive = Value;
    Remark();
}

// Also needed after the checker's words or dictionary change, since marks already drawn do not
// follow by themselves.
void TLiveSpelling::Remark()
{
    // Marking lays the text out again, which the document counts as a change.
    QTextDocument *doc = document();
    const bool modified = doc && doc->isModified();
    rehighlight();
    if (doc)
        doc->setModified(modified);
}

// Text with a background, hidden text and embedded objects are left out, as is anything not
// beginning with a letter, such as "3rd".
bool TLiveSpelling::IsSpellingExempt(const QString &Word, const QTextCharFormat &Format)
{
    if (Format.hasProperty(QTextFormat::BackgroundBrush) && Format.background().style() != Qt::NoBrush)
        return true;
    if (Format.boolProperty(richprop::Hidden) || Format.objectType() != 0)
        return true;
    return Word.isEmpty() || !Word.front().isLetter();
}

void TLiveSpelling::highlightBlock(const QString &Text)
{
    // Qt clears a block's earlier marks before this call, so returning here removes them.
    if (!fActive || !fChecker.IsLoaded())
        return;
    const QTextBlock block = currentBlock();
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.setUnderlineColor(Qt::red);
    ForEachWord(Text, [&](int Start, int Length) {
        const QString word = Text.mid(Start, Length);
        // The mark lies over the text's own format.
        if (!IsSpellingExempt(word, FormatAt(block, Start)) && !fChecker.IsCorrect(word))
            setFormat(Start, Length, mark);
    });
}

// Position counts through the whole document. It works from the text, not from the drawn marks, so
// it also answers while marking is off. Start is written only when a word is found.
QString TLiveSpelling::MisspellingAt(int Position, int *Start) const
{
    if (!fChecker.IsLoaded() || !document())
        return QString();
    const QTextBlock block = document()->findBlock(Position);
    if (!block.isValid())
        return QString();
    const QString text = block.text();
    const int at = Position - block.position();
    QString found;
    ForEachWord(text, [&](int S, int L) {
        // The end counts as inside, so a cursor just behind a word finds it. ForEachWord cannot be
        // stopped early; once a word is found, the rest are skipped here.
        if (!found.isEmpty() || at < S || at > S + L)
            return;
        const QString word = text.mid(S, L);
        if (!IsSpellingExempt(word, FormatAt(block, S)) && !fChecker.IsCorrect(word)) {
            found = word;
            if (Start)
                *Start = block.position() + S;
        }
    });
    return found;
}

} // namespace bvx
