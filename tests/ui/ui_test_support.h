#pragma once
// Shared helpers of the ui tests: captured message boxes, a scripted modal
// runner and language files written to a temporary folder.

#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace bvx::test
{

// Records every message box instead of showing it.
struct CapturedMessages {
    QStringList Texts;
    QList<int> Flags;
    int Answer = IDOK;
    CapturedMessages()
    {
        SetMessageSink([this](QWidget *, const QString &text, const QString &, int flags) {
            Texts << text;
            Flags << flags;
            return Answer;
        });
    }
    ~CapturedMessages() { SetMessageSink({}); }
};

// Plays the user: Act gets the window and returns its modal result.
struct ScriptedModal {
    QStringList Titles;
    std::function<int(QDialog &)> Act;
    explicit ScriptedModal(std::function<int(QDialog &)> act) : Act(std::move(act))
    {
        SetModalRunner([this](QDialog &d) {
            Titles << d.windowTitle();
            return Act(d);
        });
    }
    ~ScriptedModal() { SetModalRunner({}); }
};

inline QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

// Language file with one English block at Base 10000 holding the given texts.
inline QByteArray EnglishBlock(std::initializer_list<std::pair<int, const char *>> texts,
                               const QByteArray &list = "English|10000:9;")
{
    QByteArray out = "0\t" + list + "\n";
    for (const auto &[id, text] : texts)
        out += QByteArray::number(10000 + id) + "\t" + QByteArray(text) + "\n";
    return out;
}

// Loads a language from data for the time of a test and restores an empty one.
struct ScopedLanguage {
    QTemporaryDir Dir;
    explicit ScopedLanguage(const QByteArray &data)
    {
        AppLanguage().SetSource(WriteFile(Dir, QStringLiteral("qozlang.dat"), data));
    }
    ~ScopedLanguage() { AppLanguage().SetSource(QString()); }
};

} // namespace bvx::test
