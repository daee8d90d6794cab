#pragma once
// What the directory queries hand back: the kind of a list result and the
// events that carry results to the main thread.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

// The directory service's answers read without a request: a body that is
// no JSON reads as a discarded value (and then as nothing).
nlohmann::ordered_json ParseDirectoryAnswer(const QByteArray &Body);

// One result page: the texts of ResProperty (displayName when empty) of the
// entries whose FilterProperty matches FilterValue (a wildcard; every entry
// without a filter property) are added to List, PageURL becomes the next
// page's address (empty at the last). False when the page is no object.
bool ReadDirectoryPage(const nlohmann::ordered_json &Page, QString &PageURL,
                       const QString &ResProperty, const QString &FilterProperty,
                       const QString &FilterValue, QStringList &List);

// A user's value: the first member after the entity's own, the first
// element when it is a list.
QString ReadDirectoryUserValue(const QByteArray &Body);

// A batch answer: each answer's "@odata.context" and body, in order; none
// when the body is no batch answer.
std::optional<std::vector<std::pair<QString, nlohmann::ordered_json>>>
ReadDirectoryBatch(const QByteArray &Body);

// The error text of a refused request: the status and the service's code.
QString DirectoryErrorText(long Status, const QByteArray &Body);

} // namespace bvx
