#pragma once
// Requests from outside the user interface: one setting changed by a remote
// command, a control operated by name, and the answers of the search for
// phrase servers and database servers on the local network.

#include <QString>
#include <QStringList>

namespace bvx
{

// The help balloon of the settings window that points at a setting changed
// from outside (-1: the setting has none). Names compare ignoring case.
int SettingsBubbleOfKey(const QString &Name);

// A text as a Boolean; a text that is neither a number nor true/false
// counts as Default.
bool TextToBool(const QString &Text, bool Default);

// The arguments of a command line handed over: characters with codes 1 to
// 32 and pairs of double quotes before an argument are skipped; an argument
// runs to the next character with code 32 or less outside double quotes;
// the double quotes group and are removed.
QStringList SplitInstanceArguments(const QString &Text);

// The state of the search for servers on the local network. The search
// itself answers through the main window's DoUDPServerFound/DoUDPSQLFound.
struct TServerDiscovery {
    // Whether the search runs (its run event is set).
    bool Searching = false;
    // Held off while a server choice is open.
    bool Suppressed = false;
    // The database-server answers met so far (each asked about once).
    QStringList KnownAnswers;
};

// One database-server answer: "kind|database|…|statistics database".
struct TSQLServerAnswer {
    bool Valid = false;         // at least two parts
    QString DatabaseLocation;   // part 0 | part 1
    QString StatisticsLocation; // part 0 | part 3; empty without a fourth part
    QString Host;               // part 1, named in the question
};
TSQLServerAnswer ParseSQLServerAnswer(const QString &Answer);

} // namespace bvx
