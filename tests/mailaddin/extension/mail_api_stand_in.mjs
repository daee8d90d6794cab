// A stand-in for the mail client's extension API with a few mails, an
// address book and a native port that records what is posted.
export function makeApi({ mails = {}, contacts = [], outbox = false } = {}) {
  const listeners = {};
  const event = (name) => ({ addListener: (f) => { listeners[name] = f; } });
  const posted = [];
  const ports = [];
  const api = {
    posted, ports, listeners, searches: [],
    runtime: {
      connectNative(name) {
        const port = {
          name, disconnectListeners: [],
          postMessage: (m) => posted.push(JSON.parse(JSON.stringify(m))),
          onDisconnect: { addListener: (f) => port.disconnectListeners.push(f) },
        };
        ports.push(port);
        return port;
      },
    },
    mailTabs: {
      onSelectedMessagesChanged: event("selection"),
      async get(id) {
        if (outbox === "throw") throw new Error("no folder");
        return { id, displayedFolder: outbox ? { type: "outbox", path: "/Outbox" } : { type: "inbox", path: "/Inbox" } };
      },
    },
    messageDisplay: { onMessageDisplayed: event("displayed") },
    messages: {
      async getFull(id) {
        const m = mails[id];
        if (!m) throw new Error(`no message ${id}`);
        return m.full;
      },
      async listAttachments(id) { return mails[id]?.attachments ?? []; },
    },
    addressBooks: {
      async list() {
        return [{ id: "history", type: "addressBook", readOnly: false, remote: false, name: "Personal Address Book" }];
      },
    },
    contacts: {
      async quickSearch(parentId, query) {
        api.searches.push(query);
        return contacts.filter((c) => c.properties.vCard.toLowerCase().includes(query.searchString.toLowerCase()));
      },
    },
  };
  return api;
}

export function header(id, extra = {}) {
  return {
    id, headerMessageId: `msg${id}@example.org`, author: "Ann Example <ann@example.org>",
    recipients: ["Bob Builder <bob@example.org>", "carl@example.org"], ccList: [], bccList: [],
    subject: `Mail ${id}`, date: new Date(Date.UTC(2025, 1, 3, 10, 15)), ...extra,
  };
}

export function plainMail(text, headers = {}) {
  return { full: { contentType: "text/plain", headers, body: text, parts: [] } };
}
