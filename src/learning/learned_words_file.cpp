// The dictionary file: a ZIP archive with one AES-128 entry "words.pal", a
// line text of words, links, contexts, sentence ends and corrections.

#include "learning/auto_learn_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unordered_map>

#include "foundation/codepage.h"
#include "foundation/durable_save.h"
#include "foundation/errors.h"
#include "foundation/system_files.h"
#include "foundation/system_versions.h"
#include "platform/archive/zip_archive.h"

namespace bvx {

namespace {

const QString kEntry = QStringLiteral("words.pal");
const QString kConnections = QStringLiteral(" <connections> ");
const QString kBackConnections = QStringLiteral(" <backconnections> ");
const QString kEnds = QStringLiteral(" <ends> ");
const QString kOldCorrect = QStringLiteral(" <correct> ");
const QString kCorrectedWords = QStringLiteral(" <correctedwords> ");
const QString kCorrections = QStringLiteral(" <corrections> ");
const QString kVersion = QStringLiteral("7.0.68");
// Word lines of this version are UTF-8: written when a word does not fit
// the 8-bit code page.
const QString kUtf8Version = QStringLiteral("7.0.67");
constexpr int kUtf8From = 5001000;
constexpr int kUtf8To = 7000067;

bool FitsAnsi(const QString &S) { return AnsiToString(StringToAnsi(S)) == S; }

// Reads "text! !count! !age"; false for a line without a word.
bool ParseCounted(const QString &Line, QString &Text, int &Count, int &Age)
{
    const qsizetype k = Line.indexOf(QLatin1String("! !"));
    if (k <= 0)
        return false;
    Text = Line.left(k);
    const QString rest = Line.mid(k + 3);
    const qsizetype k2 = rest.indexOf(QLatin1String("! !"));
    bool ok = false;
    Count = (k2 < 0 ? rest : rest.left(k2)).toInt(&ok);
    if (!ok)
        Count = 1;
    Age = 0;
    if (k2 >= 0) {
        Age = rest.mid(k2 + 3).toInt(&ok);
        if (!ok)
            Age = 0;
    }
    return true;
}

struct TLinkItem {
    int Index, Count, Age;
};

// "index#count@age;" items of one line.
std::vector<TLinkItem> ParseLinks(const QString &Line)
{
    std::vector<TLinkItem> r;
    for (const QString &item : Line.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype h = item.indexOf(QLatin1Char('#'));
        bool ok = false;
        const int idx = item.left(h < 0 ? item.size() : h).toInt(&ok);
        if (!ok)
            continue;
        int count = 1, age = 0;
        if (h >= 0) {
            const QString rest = item.mid(h + 1);
            const qsizetype a = rest.indexOf(QLatin1Char('@'));
            count = rest.left(a < 0 ? rest.size() : a).toInt(&ok);
            if (!ok)
                count = 1;
            if (a >= 0) {
                age = rest.mid(a + 1).toInt(&ok);
                if (!ok)
                    age = 0;
            }
        }
        r.push_back({idx, count, age});
    }
    return r;
}

int OwnVersionNumber(const QString &Given)
{
    int v = VersionToInt(3, Given);
    if (v <= 0)
        v = ProgramVersionNumber();
    if (v <= 0)
        v = VersionToInt(3, QStringLiteral(BVX_PROJECT_VERSION));
    return v;
}

} // namespace

QString TAutoLearnEngine::DefaultArchivePassword() { return QStringLiteral("Lw7#qPal!v3Dict"); }

QByteArray TAutoLearnEngine::BuildEntry(QString &Version)
{
    bool utf8 = false;
    for (size_t i = 0; i < fWords.size(); ++i) {
        fWords[i]->Index = int(i);
        if (!utf8 && !FitsAnsi(fWords[i]->Text))
            utf8 = true;
    }
    Version = utf8 ? kUtf8Version : kVersion;
    std::vector<TCorrectedWord *> corrections;
    for (auto &c : fCorrections) {
        if (!FitsAnsi(c->Text)) {
            Log(QStringLiteral("Correction word left out of the dictionary file: it does not fit its code page"));
            c->Index = -1;
            continue;
        }
        c->Index = int(corrections.size());
        corrections.push_back(c.get());
    }

    QByteArray out;
    out.reserve(qsizetype(fWords.size()) * 64);
    auto line = [&out](const QString &S) {
        out += StringToAnsi(S);
        out += "\r\n";
    };
    line(Version);
    for (auto &w : fWords) {
        const QString s = w->Text + QStringLiteral("! !") + QString::number(w->Count) + QStringLiteral("! !")
                          + QString::number(w->Age);
        if (utf8) {
            out += s.toUtf8();
            out += "\r\n";
        } else {
            line(s);
        }
    }
    auto pump = [this] {
        if (ProcessEvents)
            ProcessEvents();
    };
    pump();
    line(kConnections);
    for (auto &w : fWords) {
        QByteArray l;
        for (const auto &c : w->Connections)
            l += QByteArray::number(c.Word->Index) + '#' + QByteArray::number(c.Count) + '@'
                 + QByteArray::number(c.Age) + ';';
        out += l + "\r\n";
    }
    pump();
    line(kBackConnections);
    for (auto &w : fWords) {
        QByteArray l;
        for (const auto &row : w->BackWords) {
            l += '|';
            for (TALWord *b : row)
                l += ',' + QByteArray::number(b ? b->Index : -1);
        }
        out += l + "\r\n";
    }
    pump();
    line(kEnds);
    for (auto &w : fWords) {
        QByteArray l;
        for (bool e : w->SentenceEnds)
            l += e ? "-1," : "0,";
        out += l + "\r\n";
    }
    pump();
    line(kCorrectedWords);
    for (TCorrectedWord *c : corrections)
        line(c->Text + QStringLiteral("! !") + QString::number(c->Count) + QStringLiteral("! !")
             + QString::number(c->Age));
    line(kCorrections);
    for (TCorrectedWord *c : corrections) {
        QByteArray l;
        for (const auto &r : c->RightStates)
            if (r.Word->Index >= 0)
                l += QByteArray::number(r.Word->Index) + '#' + QByteArray::number(r.Count) + '@'
                     + QByteArray::number(r.Age) + ';';
        out += l + "\r\n";
    }
    return out;
}

bool TAutoLearnEngine::SaveToFile()
{
    if (!fModified || fFileName.isEmpty())
        return true;
    const QFileInfo info(fFileName);
    if (info.exists() && !(info.permissions() & QFile::WriteOwner))
        return true;
    if (fBusy) {
        Log(QStringLiteral("Dictionary save refused: a load or save is running"));
        return false;
    }
    fBusy = true;
    if (OnStartSave)
        OnStartSave();
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    QByteArray archive;
    try {
        QString version;
        const QByteArray entry = BuildEntry(version);
        try {
            TZipWriter writer;
            writer.Add(kEntry, entry, StringToAnsi(fPassword));
            const QString own = fProgramVersion.isEmpty() ? QCoreApplication::applicationVersion() : fProgramVersion;
            archive = writer.Save((version + QStringLiteral("\r\n") + own).toUtf8());
            QDir().mkpath(info.absolutePath());
            if (fKeepUnreadFile && info.exists()) {
                // A file this program could not read is kept beside the new one.
                const QString bak = fFileName + QStringLiteral(".bak");
                QFile::remove(bak);
                if (!QFile::rename(fFileName, bak))
                    throw EQozFileError(QStringLiteral("cannot keep the unread file as ") + bak);
                fKeepUnreadFile = false;
            }
            TDurableSaveFile f(fFileName);
            if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size() || !f.Commit())
                throw EQozFileError(f.errorString());
            ok = true;
        } catch (const Error &e) {
            Log(QStringLiteral("Failed to compress dictionary: %1").arg(e.Message()));
        }
    } catch (const Error &e) {
        Log(QStringLiteral("Failed to save dictionary: %1").arg(e.Message()));
    } catch (const std::exception &e) {
        Log(QStringLiteral("Failed to save dictionary: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (ok)
        fModified = false;
    Log(QStringLiteral("Dictionary saved in: %1 ms (%2 Words)").arg(timer.elapsed()).arg(fWords.size()));
    fBusy = false;
    if (OnEndSave)
        OnEndSave();
    return ok;
}

void TAutoLearnEngine::ReadEntry(const QByteArray &, int FileVersion, const QStringList &Lines)
{
    const qsizetype n = Lines.size();
    qsizetype p = 0;
    auto pump = [this] {
        if (ProcessEvents)
            ProcessEvents();
    };
    const bool legacyUtf8 = FileVersion >= kUtf8From && FileVersion <= kUtf8To;
    fWords.reserve(size_t(n / 4 + 100));
    for (; p < n && Lines[p] != kConnections; ++p) {
        QString line = Lines[p];
        if (legacyUtf8)
            line = QString::fromUtf8(StringToAnsi(line));
        QString text;
        int count = 1, age = 0;
        if (!ParseCounted(line, text, count, age))
            continue;
        auto w = std::make_unique<TALWord>();
        w->Text = text;
        w->Count = count;
        w->Age = age;
        fWordMaxScore = std::max(fWordMaxScore, count);
        fWords.push_back(std::move(w));
    }
    if (p >= n)
        return;
    pump();
    ++p;
    const size_t words = fWords.size();
    for (size_t i = 0; p < n && Lines[p] != kBackConnections; ++p, ++i) {
        if (i >= words)
            continue;
        for (const TLinkItem &l : ParseLinks(Lines[p])) {
            if (l.Index < 0 || size_t(l.Index) >= words)
                continue;
            fWords[i]->Connections.push_back({l.Count, fWords[size_t(l.Index)].get(), l.Age});
            fCurConScore += 1;
            fMinConScore = std::min(fMinConScore, 1);
            fConMaxScore = std::max(fConMaxScore, l.Count);
        }
    }
    if (p >= n)
        return;
    pump();
    ++p;
    bool oldCorrect = false;
    for (size_t i = 0; p < n && Lines[p] != kEnds; ++p, ++i) {
        if (Lines[p] == kOldCorrect)
            oldCorrect = true;
        if (oldCorrect || i >= words)
            continue;
        TALWord *w = fWords[i].get();
        bool inRow = false;
        QString entry;
        const QString &line = Lines[p];
        auto endEntry = [&] {
            if (inRow && !entry.isEmpty()) {
                bool ok = false;
                const int idx = entry.toInt(&ok);
                w->BackWords.back().push_back(ok && idx >= 0 && size_t(idx) < words ? fWords[size_t(idx)].get()
                                                                                     : nullptr);
            }
            entry.clear();
        };
        for (QChar ch : line) {
            if (ch == QLatin1Char('|')) {
                endEntry();
                w->BackWords.emplace_back();
                inRow = true;
            } else if (ch == QLatin1Char(',')) {
                endEntry();
            } else {
                entry += ch;
            }
        }
        endEntry();
    }
    if (p >= n)
        return;
    pump();
    ++p;
    for (size_t i = 0; p < n && Lines[p] != kCorrectedWords; ++p, ++i) {
        if (i >= words) {
            if (Lines[p].isEmpty())
                continue;
            throw EQozDataError(QStringLiteral("more sentence-end lines than words (line %1)").arg(p + 2));
        }
        TALWord *w = fWords[i].get();
        if (w->BackWords.empty())
            continue;
        const size_t contexts = w->BackWords[0].size();
        w->SentenceEnds.assign(contexts, false);
        const QStringList items = Lines[p].split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (size_t(items.size()) > contexts)
            throw EQozDataError(QStringLiteral("sentence-end line %1 has more items than its word has contexts")
                                    .arg(p + 2));
        for (qsizetype k = 0; k < items.size(); ++k) {
            bool ok = false;
            const int v = items[k].toInt(&ok);
            w->SentenceEnds[size_t(k)] = ok ? v != 0 : items[k].compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        }
    }
    if (p >= n)
        return;
    pump();
    ++p;
    for (; p < n && Lines[p] != kCorrections; ++p) {
        QString text;
        int count = 1, age = 0;
        if (!ParseCounted(Lines[p], text, count, age))
            continue;
        auto c = std::make_unique<TCorrectedWord>();
        c->Text = text;
        c->Count = count;
        c->Age = age;
        fCorrections.push_back(std::move(c));
    }
    if (p >= n)
        return;
    ++p;
    const size_t corr = fCorrections.size();
    for (size_t i = 0; p < n; ++p, ++i) {
        if (i >= corr)
            continue;
        for (const TLinkItem &l : ParseLinks(Lines[p]))
            if (l.Index >= 0 && size_t(l.Index) < corr)
                fCorrections[i]->RightStates.push_back({l.Count, fCorrections[size_t(l.Index)].get(), l.Age});
    }
}

TDictLoad TAutoLearnEngine::LoadFromFile(const QString &AFileName, bool DateChanged)
{
    if (fBusy) {
        Log(QStringLiteral("Dictionary load refused: a load or save is running"));
        fLastLoadError = QStringLiteral("a load or save is running");
        return TDictLoad::Unreadable;
    }
    Clear(false);
    fFileName = AFileName;
    fReadOnly = false;
    fKeepUnreadFile = false;
    fLastLoadError.clear();
    bool isZip = false;
    try {
        isZip = QFile::exists(AFileName) && IsZipFile(AFileName);
    } catch (...) {
        isZip = false;
    }
    if (!isZip)
        return TDictLoad::Empty;
    fBusy = true;
    struct Unbusy {
        bool &B;
        ~Unbusy() { B = false; }
    } unbusy{fBusy};
    if (OnStartLoad)
        OnStartLoad();
    fReadOnly = !(QFileInfo(AFileName).permissions() & QFile::WriteOwner);
    auto fail = [this](const QString &Why) {
        fLastLoadError = Why;
        fKeepUnreadFile = true;
        Log(QStringLiteral("Failed to load dictionary: ") + Why);
        return TDictLoad::Unreadable;
    };
    QByteArray entry;
    try {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly))
            return fail(f.errorString());
        TZipReader reader(f.readAll());
        entry = reader.Extract(kEntry, StringToAnsi(fPassword));
    } catch (const Error &e) {
        return fail(e.Message());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    QStringList lines = AnsiToString(entry).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    int version = 0;
    if (!lines.isEmpty()) {
        version = VersionToInt(3, lines.front());
        if (version > 0)
            lines.removeFirst();
    }
    if (version > OwnVersionNumber(fProgramVersion)) {
        fKeepUnreadFile = true;
        fLastLoadError = QStringLiteral("the dictionary was written by a newer version");
        Log(QStringLiteral("Dictionary not read: it was written by a newer version"));
        return TDictLoad::TooNew;
    }
    try {
        ReadEntry(entry, version, lines);
    } catch (const Error &e) {
        return fail(e.Message());
    }
    // The search bisects: a list from a system with another word order is
    // put into this one's.
    auto less = [](const std::unique_ptr<TALWord> &a, const std::unique_ptr<TALWord> &b) {
        return CompareLearnedText(a->Text, b->Text) < 0;
    };
    if (!std::is_sorted(fWords.begin(), fWords.end(), less))
        std::stable_sort(fWords.begin(), fWords.end(), less);
    auto lessC = [](const std::unique_ptr<TCorrectedWord> &a, const std::unique_ptr<TCorrectedWord> &b) {
        return CompareLearnedText(a->Text, b->Text) < 0;
    };
    if (!std::is_sorted(fCorrections.begin(), fCorrections.end(), lessC))
        std::stable_sort(fCorrections.begin(), fCorrections.end(), lessC);
    fModified = false;
    if (DateChanged)
        CollectGarbage();
    if (OnEndLoad)
        OnEndLoad();
    return TDictLoad::Loaded;
}

} // namespace bvx
