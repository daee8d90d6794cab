#pragma once
// A plug-in folder of the user's own (0700) holding copies of libraries and
// their settings files; every plug-in engine leaves the registry at the end.
#include "ai/external_ai_engine.h"
#include "ai/register_plugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

namespace bvx::test
{

class TPluginFolder
{
public:
    TPluginFolder()
    {
        AIPluginLog() = [this](const QString &Line) { Log << Line; };
    }
    ~TPluginFolder()
    {
        UnregisterAIPlugins();
        AIPluginLog() = nullptr;
    }
    QString Path() const { return fDir.path(); }
    // Copies Library into the folder as Name (its own name when empty).
    QString Add(const QString &Library, const QString &Name = QString())
    {
        const QString target = fDir.filePath(Name.isEmpty() ? QFileInfo(Library).fileName() : Name);
        QFile::remove(target);
        QFile::copy(Library, target);
        ::chmod(QFile::encodeName(target).constData(), 0755);
        return target;
    }
    void Write(const QString &Name, const QByteArray &Text)
    {
        QFile f(fDir.filePath(Name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Text);
        f.close();
        ::chmod(QFile::encodeName(f.fileName()).constData(), 0600);
    }
    QStringList Log;

private:
    QTemporaryDir fDir;
};

// The dynamic symbols a library defines, as nm -D lists them.
inline std::set<std::string> DefinedSymbols(const QString &Library)
{
    QProcess nm;
    nm.start(QStringLiteral(BVX_NM),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), Library});
    nm.waitForFinished(30000);
    std::set<std::string> names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 3)
            names.insert(parts[2].toStdString());
    }
    return names;
}

// Whether a file of that name is mapped into this process.
inline bool Mapped(const QString &FileName)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(FileName.toStdString()) != std::string::npos)
            return true;
    return false;
}

} // namespace bvx::test
