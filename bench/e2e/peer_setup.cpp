// Prepares the real program for the side-by-side expansion benchmark: writes
// a phrase file holding the phrases of a JSON list ({"phrases": [{"abbr",
// "text"}]}) with the program's phrase-file code, and a config.xml under HOME
// that opens it, every other setting at a new user's default.
//   bvx_peer_setup HOME PHRASES_JSON
// BVX_USE_CLB_FROM, when set, is the length from which phrases are pasted
// (a new user's 750 otherwise). The program then runs as
//   brevantix -configfile=HOME/brevantix/config.xml
#include "e2e/e2e_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace bvx;
using namespace bvx::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s HOME PHRASES_JSON\n", argv[0]);
        return 2;
    }
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("brevantix")));
    QFile json(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(folder.path()) || !json.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s or make %s\n", argv[2], qPrintable(folder.path()));
        return 1;
    }
    std::vector<TPhraseSpec> phrases;
    for (const QJsonValue v : QJsonDocument::fromJson(json.readAll())[QLatin1String("phrases")].toArray()) {
        const QJsonObject p = v.toObject();
        phrases.push_back({p[QLatin1String("abbr")].toString(), p[QLatin1String("text")].toString()});
    }
    // A new file each time: the phrases of an earlier set-up would double the abbreviations.
    const QString file = folder.filePath(QStringLiteral("peer.qzp"));
    QFile::remove(file);
    const QString list = WritePhraseFile(file, phrases, folder.path() + u'/');
    if (phrases.empty() || list.isEmpty()) {
        std::fprintf(stderr, "no phrase file written\n");
        return 1;
    }
    // A new user each time: the harness keeps its scratch home between runs,
    // and the program's own settings file of an earlier run would make this
    // one a returning user (without the boundary set a new user's file gets).
    QFile::remove(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral(".config/Brevantix/config.xml")));
    QString expert;
    if (qEnvironmentVariableIsSet("BVX_USE_CLB_FROM"))
        expert = QStringLiteral("<UseClbFrom>%1</UseClbFrom>").arg(qEnvironmentVariableIntValue("BVX_USE_CLB_FROM"));
    QFile config(folder.filePath(QStringLiteral("config.xml")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(ConfigText(list, expert));
    return config.error() == QFile::NoError ? 0 : 1;
}
