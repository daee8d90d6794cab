import test from "node:test";
import assert from "node:assert/strict";

import { TMailAddin } from "../../../src/mailaddin/extension/addin_events.mjs";
import { header, makeApi, plainMail } from "./mail_api_stand_in.mjs";

function started(options) {
  const api = makeApi({ mails: { 1: plainMail("one"), 2: plainMail("two") }, ...options });
  const addin = new TMailAddin(api);
  addin.start();
  api.posted.length = 0; // the start-up line
  return { api, addin };
}

const select = (api, ...ids) => api.listeners.selection({ id: 7 }, { id: 1, messages: ids.map((i) => header(i)) });
const sent = (api) => api.posted.map((m) => (m.type === "log" ? `log:${m.text}` : m.item.subj));

test("start-up: the port to the host and a log line", () => {
  const api = makeApi();
  new TMailAddin(api).start();
  assert.equal(api.ports.length, 1);
  assert.equal(api.ports[0].name, "qozmsol");
  assert.deepEqual(api.posted, [{ type: "log", text: "Mail add-in started" }]);
  assert.equal(typeof api.listeners.selection, "function");
  assert.equal(typeof api.listeners.displayed, "function");
});

test("the same mail is sent once, again after another", async () => {
  const { api } = started();
  await select(api, 1);
  await select(api, 1);
  await select(api, 2, 1); // the first selected counts
  await select(api, 1);
  assert.deepEqual(sent(api), ["Mail 1", "Mail 2", "Mail 1"]);
});

test("the Outbox sends nothing; an empty selection only its log line", async () => {
  const outbox = started({ outbox: true });
  await select(outbox.api, 1);
  await select(outbox.api);
  assert.deepEqual(outbox.api.posted, []);
  const inbox = started();
  await select(inbox.api);
  assert.deepEqual(sent(inbox.api), ["log:Selection is NULL"]);
  // A failing folder check is reported, and the mail still goes.
  const broken = started({ outbox: "throw" });
  await select(broken.api, 1);
  assert.deepEqual(sent(broken.api), ["log:DoSelectionChange Error -> Check for Outbox folder: no folder", "Mail 1"]);
});

test("a failing handler is reported and the add-in goes on", async () => {
  const { api } = started();
  await select(api, 9); // no such message
  await select(api, 1);
  await select(api, 9);
  assert.deepEqual(sent(api), ["log:OnSelectionChange Error: no message 9", "Mail 1",
                               "log:OnSelectionChange Error: no message 9"]);
});

test("an opened mail is sent unless it was the last; not from the Outbox", async () => {
  const { api } = started();
  await api.listeners.displayed({ id: 3 }, header(2));
  await select(api, 2);
  await api.listeners.displayed({ id: 3 }, header(1, { folder: { type: "outbox" } }));
  await api.listeners.displayed({ id: 3 }, { headerMessageId: "x" }); // not a mail
  assert.deepEqual(sent(api).slice(0, 1), ["Mail 2"]);
  assert.deepEqual(api.posted[1], { type: "item", kind: "other", item: {} });
  assert.equal(api.posted.length, 2);
});

test("the port opens once more when it is lost, and no more", () => {
  const api = makeApi();
  new TMailAddin(api).start();
  api.ports[0].disconnectListeners.forEach((f) => f());
  assert.equal(api.ports.length, 2);
  api.ports[1].disconnectListeners.forEach((f) => f());
  assert.equal(api.ports.length, 2);
});
