// The add-in's reactions to the mail client: a changed selection in a mail
// tab and a mail opened in its own window hand the first selected mail to
// the native host, which passes it on to the running program. Failures are
// reported to the program as log lines; no handler lets one escape.
import { buildItem, emptyItem } from "./olmail_fields.mjs";

export const kNativeHostName = "qozmsol";

function errorText(e) {
  return e instanceof Error ? e.message : String(e);
}

// An Outbox folder: by its type or, in newer clients, its special use.
export function isOutbox(folder) {
  if (!folder) return false;
  if (folder.type === "outbox") return true;
  return Array.isArray(folder.specialUse) && folder.specialUse.includes("outbox");
}

export class TMailAddin {
  constructor(api, options = {}) {
    this.api = api;
    this.locale = options.locale;
    this.port = null;
    this.lastEntryID = "";
    this.reconnected = false;
  }

  // Opens the port to the host, once more when it is lost.
  connect() {
    try {
      this.port = this.api.runtime.connectNative(kNativeHostName);
      this.port.onDisconnect.addListener(() => {
        this.port = null;
        if (!this.reconnected) {
          this.reconnected = true;
          this.connect();
        }
      });
    } catch (e) {
      this.port = null;
    }
  }

  post(message) {
    if (!this.port) return;
    try {
      this.port.postMessage(message);
    } catch (e) {
      this.port = null;
    }
  }

  sendLog(text) {
    this.post({ type: "log", text: String(text) });
  }

  // Connects and watches the mail tabs and the opened mails.
  start() {
    this.connect();
    this.sendLog("Mail add-in started");
    this.api.mailTabs.onSelectedMessagesChanged.addListener((tab, list) => this.doSelectionChange(tab, list));
    this.api.messageDisplay.onMessageDisplayed.addListener((tab, message) => this.doNewInspector(tab, message));
  }

  // The selection of a mail tab changed.
  async doSelectionChange(tab, messageList) {
    try {
      try {
        const mailTab = await this.api.mailTabs.get(tab.id);
        if (isOutbox(mailTab?.displayedFolder)) return;
      } catch (e) {
        this.sendLog("DoSelectionChange Error -> Check for Outbox folder: " + errorText(e));
      }
      const messages = messageList?.messages ?? [];
      if (messages.length === 0) {
        this.sendLog("Selection is NULL");
        return;
      }
      await this.onSelectionChange(messages[0]);
    } catch (e) {
      this.sendLog("DoSelectionChange Error: " + errorText(e));
    }
  }

  // A mail was shown in a window or tab of its own.
  async doNewInspector(tab, message) {
    try {
      if (!message) {
        this.sendLog("Selection is NULL");
        return;
      }
      if (isOutbox(message.folder)) return;
      await this.onSelectionChange(message);
    } catch (e) {
      this.sendLog("DoNewInspector Error: " + errorText(e));
    }
  }

  // Sends the item unless it is the one sent last.
  async onSelectionChange(item) {
    try {
      const entryID = item?.headerMessageId ?? "";
      if (entryID && entryID === this.lastEntryID) return;
      const message = item && item.id !== undefined ? await buildItem(this.api, item, this.locale) : emptyItem();
      this.post(message);
      this.lastEntryID = entryID;
    } catch (e) {
      this.sendLog("OnSelectionChange Error: " + errorText(e));
    }
  }
}
