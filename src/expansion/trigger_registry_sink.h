#pragma once
// The trigger registry as the phrase tree sees it: what nodes register,
// change, read back and store goes into a TEventMonitor, so that the
// typed-text checks and the hotkey table find the triggers of loaded phrase
// files. A trigger's handle is its registry object.

#include "phrasedata/services.h"

#include <memory>

namespace bvx
{

class TEventMonitor;
class TTriggerEvent;

class TTriggerRegistrySink : public TriggerSink
{
public:
    explicit TTriggerRegistrySink(TEventMonitor &Monitor) : fMonitor(Monitor) {}

    void BeginUpdate() override;
    void EndUpdate() override;
    TriggerId Register(TCustomQozData *node, const TriggerSettings &s) override;
    void Update(TriggerId id, const TriggerSettings &s) override;
    void DeleteEvents(TCustomQozData *node, TriggerKinds kinds, int level) override;
    void DeleteEventsOfNodes(const QSet<TCustomQozData *> &nodes) override;
    std::vector<TriggerEntry> EventsForData(TCustomQozData *node, int level) const override;
    bool ActivateTriggers(TCustomQozData *node, int kind, bool on) override;
    void AddOrSetDef(TCustomQozData *node, const TriggerSettings &defs) override;
    bool GetDefaultsForData(TCustomQozData *node, TriggerSettings *defs) const override;
    bool CloneTriggersFromData(TCustomQozData *from, TCustomQozData *to) override;
    bool HasLevelForData(TCustomQozData *node, int level) const override;
    bool HasAutotextForData(TCustomQozData *node, int level) const override;
    bool UpdateSmartFromDefs(TCustomQozData *node, TCustomQozData *defsNode,
                             const QString &value) override;
    void LoadTriggersFromString(const QString &text, TCustomQozData *node, bool active) override;
    QString TriggerText(const TriggerSettings &s) const override;
    QByteArray TriggerStream(TCustomQozData *node, int level) const override;
    void LoadTriggersFromStream(const QByteArray &stream, TCustomQozData *node, bool active,
                                TCustomQozData *defaults) override;
    void AssignEnumAutotextTriggers(const TriggerSettings &defs, TCustomQozData *folder,
                                    bool recurse,
                                    const std::function<bool(TCustomQozData *)> &accept) override;

    // The delimiter lists the position test of typed autotexts reads.
    static void SetDelimiters(const QString &Before, const QString &After);
    // Autotexts in the registry.
    int AutotextCount() const;
    // The nodes of the autotexts equal to Value, in the registry's order.
    std::vector<TCustomQozData *> NodesWithAutotext(const QString &Value) const;

    // The registry object for the settings (null for a kind outside 1..11),
    // and the settings of a registry object.
    std::unique_ptr<TTriggerEvent> MakeEvent(TCustomQozData *node,
                                             const TriggerSettings &s) const;
    static TriggerSettings SettingsOf(const TTriggerEvent *e);

private:
    // The registered object behind a handle; null when it is not registered.
    TTriggerEvent *Find(TriggerId id) const;

    TEventMonitor &fMonitor;
};

} // namespace bvx
