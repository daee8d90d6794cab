#pragma once
// What the directory queries hand back: the kind of a list result and the
// events that carry results to the main thread.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>

namespace bvx
{

class TAzureAD;

// Which kind of list a list result carries.
enum TAzureInfoType : int {
    aitUsers = 0,            // the organisation's users
    aitGroups = 1,           // the organisation's groups
    aitGroupMemberships = 2, // groups of the signed-in user
};

// UserData is handed back unchanged with the result.
using TAzureADListResultEvent = std::function<void(TAzureAD *Sender, const QStringList &List,
                                                   TAzureInfoType InfoType, void *UserData)>;
using TAzureADStringResultEvent =
    std::function<void(TAzureAD *Sender, const QString &Value, void *UserData)>;
// Called for each answer of a batch, on the request's thread.
using TAzureBatchCallback = std::function<void(const QString &AContext,
                                               const nlohmann::ordered_json &Body, void *UserData)>;

// Text of a JSON value as the queries compare and collect it: strings as
// they are, other values in their JSON form, null as empty.
QString JsonText(const nlohmann::ordered_json &Value);

// Group names joined with ",": a name holding "," or a double quote is
// enclosed in double quotes, inner double quotes doubled.
QString JoinGroupNames(const QStringList &Names);

} // namespace bvx
