import test from "node:test";
import assert from "node:assert/strict";

import {
  buildItem, bodies, contactFromVCard, htmlToText, joinRecipients, messageClass, parseAddress,
} from "../../../src/mailaddin/extension/olmail_fields.mjs";
import { header, makeApi, plainMail } from "./mail_api_stand_in.mjs";

test("addresses and recipient lists", () => {
  assert.deepEqual(parseAddress('"Doe, John" <john@example.org>'), { name: "Doe, John", email: "john@example.org" });
  assert.deepEqual(parseAddress("bare@example.org"), { name: "", email: "bare@example.org" });
  assert.equal(joinRecipients(['"Doe, John" <john@example.org>, eve@example.org', "Bob <bob@example.org>"]),
               "Doe, John; eve@example.org; Bob");
  assert.equal(joinRecipients([]), "");
});

test("message classes by the mail's structure", () => {
  const cases = [
    [{ contentType: "text/plain" }, "IPM.Note"],
    [{ contentType: "multipart/signed; protocol=\"application/pkcs7-signature\"", parts: [{ contentType: "text/plain" }] }, "IPM.Note.SMIME.MultipartSigned"],
    [{ contentType: "application/pkcs7-mime; smime-type=signed-data" }, "IPM.Note.SMIME.MultipartSigned"],
    [{ contentType: "application/pkcs7-mime; smime-type=enveloped-data" }, "IPM.Note.Secure"],
    [{ contentType: "multipart/encrypted", parts: [] }, "IPM.Note.Secure"],
    [{ contentType: "multipart/alternative", parts: [{ contentType: "text/plain" },
      { contentType: "text/calendar; charset=utf-8", body: "BEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nEND:VCALENDAR" }] },
     "IPM.Schedule.Meeting.Request"],
    [{ contentType: "multipart/mixed", parts: [{ contentType: "text/calendar", body: "METHOD:CANCEL" }] }, "IPM.Note"],
  ];
  for (const [full, expected] of cases) assert.equal(messageClass(full), expected, JSON.stringify(full));
});

test("bodies: plain text first, else the HTML as text", () => {
  const alt = { contentType: "multipart/alternative", parts: [
    { contentType: "text/plain", body: "Hi" }, { contentType: "text/html", body: "<p>Hi</p>" }] };
  assert.deepEqual(bodies(alt), { body: "Hi", htmlbody: "<p>Hi</p>" });
  const html = { contentType: "text/html", body: "<html><head><style>p{}</style></head><body><p>A &amp; B</p>x<br>&#233;&lt;</body></html>" };
  assert.deepEqual(bodies(html), { body: "A & B\r\nx\r\né<", htmlbody: html.body });
  assert.equal(htmlToText("&unknown; &#x1F600;"), "&unknown; \u{1F600}");
});

test("contact card values from a vCard", () => {
  const card = "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Example;Ann;;;\r\nORG:Example & Co;Sales\r\nNICKNAME:Annie\r\n" +
    "TITLE:Buyer\r\nADR;TYPE=work:;;Road 1;Town;;12345;Land\r\nADR:;;Second;Elsewhere;;;\r\nGENDER:F\r\n" +
    "EMAIL;PREF=1:ann@example.org\r\nEND:VCARD\r\n";
  assert.deepEqual(contactFromVCard(card), {
    firstname: "Ann", lastname: "Example", company: "Example & Co", nickname: "Annie", job: "Buyer",
    address: "Road 1\n12345 Town\nLand", gender: 1 });
  for (const [g, n] of [["M", 2], ["male", 2], ["O", 0], ["", 0]])
    assert.equal(contactFromVCard(`BEGIN:VCARD\r\nGENDER:${g}\r\nEND:VCARD`).gender, n);
});

test("a mail item with the sender's contact", async () => {
  const vCard = "BEGIN:VCARD\r\nN:Example;Ann\r\nEMAIL:ann@example.org\r\nGENDER:F\r\nEND:VCARD";
  const other = "BEGIN:VCARD\r\nN:Other;Ann\r\nEMAIL:ann@example.org.evil\r\nEND:VCARD";
  const api = makeApi({
    mails: { 1: { ...plainMail("Body text", {
      "reply-to": ["Office <office@example.org>"], sender: ["Assistant <assist@example.org>"],
      received: ["from mx by host; Mon, 3 Feb 2025 10:16:00 +0000"] }), attachments: [{}, {}] } },
    contacts: [{ properties: { vCard: other } }, { properties: { vCard } }],
  });
  const m = await buildItem(api, header(1, { ccList: ["Dora <dora@example.org>"], subject: "Prices < 5 & more" }), "en-US");
  assert.equal(m.kind, "mail");
  assert.deepEqual({ ...m.item, contact: undefined, cdate: undefined, rdate: undefined }, {
    fromname: "Ann Example", frommail: "ann@example.org", replynames: "Office", onbehalf: "Assistant",
    to: "Bob Builder; carl@example.org", bcc: "", cc: "Dora", subj: "Prices < 5 & more",
    body: "Body text", htmlbody: "", rtfbody: "", companies: "", attachments: 2, msgclass: "IPM.Note",
    contact: undefined, cdate: undefined, rdate: undefined });
  assert.equal(m.item.contact.lastname, "Example");
  assert.equal(m.item.contact.gender, 1);
  assert.notEqual(m.item.cdate, "");
  assert.notEqual(m.item.cdate, m.item.rdate);
  // The sender's address went to the search as data, as it stands.
  assert.deepEqual(api.searches, [{ searchString: "ann@example.org", includeRemote: false }]);
});

test("a sender without a contact, and a sender header equal to the author", async () => {
  const api = makeApi({ mails: { 2: plainMail("x", { sender: ["ann@example.org"] }) } });
  const m = await buildItem(api, header(2, { author: "\"Quote \\\" Name\" <ann@example.org>" }));
  assert.equal(m.item.contact, null);
  assert.equal(m.item.onbehalf, "");
  assert.equal(m.item.fromname, "Quote \" Name");
});
