// The values of a mail item as the running program reads them, taken from
// the mail client's message API. Everything here is plain data in, plain
// data out, so that it runs (and is tested) outside the client too.

// "Name <addr>" (or a bare address) into its name and address.
export function parseAddress(text) {
  const s = String(text ?? "").trim();
  const m = /^(.*?)\s*<([^<>]*)>\s*$/.exec(s);
  if (!m) return { name: "", email: s };
  let name = m[1].trim();
  if (name.length >= 2 && name.startsWith('"') && name.endsWith('"'))
    name = name.slice(1, -1).replace(/\\(.)/g, "$1");
  return { name, email: m[2].trim() };
}

// Addresses of a header that may hold several, split at commas outside
// quotes and angle brackets.
export function splitAddresses(text) {
  const out = [];
  let cur = "", quoted = false, angle = 0;
  for (const c of String(text ?? "")) {
    if (c === '"') quoted = !quoted;
    else if (!quoted && c === "<") angle++;
    else if (!quoted && c === ">") angle = Math.max(0, angle - 1);
    if (c === "," && !quoted && angle === 0) {
      if (cur.trim()) out.push(cur.trim());
      cur = "";
    } else cur += c;
  }
  if (cur.trim()) out.push(cur.trim());
  return out;
}

// Recipients as display names (else addresses) joined by "; ".
export function joinRecipients(list) {
  const all = (Array.isArray(list) ? list : [list]).flatMap(splitAddresses);
  return all.map((a) => { const p = parseAddress(a); return p.name || p.email; })
            .filter((s) => s).join("; ");
}

function headerValues(full, name) {
  const h = full?.headers?.[name.toLowerCase()];
  return Array.isArray(h) ? h : h ? [h] : [];
}

function walkParts(part, visit) {
  if (!part) return;
  visit(part);
  for (const p of part.parts ?? []) walkParts(p, visit);
}

function baseType(contentType) {
  return String(contentType ?? "").split(";")[0].trim().toLowerCase();
}

// A meeting request is a mail carrying a text/calendar part of METHOD:REQUEST.
export function isMeetingRequest(full) {
  let found = false;
  walkParts(full, (p) => {
    if (baseType(p.contentType) !== "text/calendar") return;
    const ct = String(p.contentType).toLowerCase();
    if (/method\s*=\s*"?request/.test(ct) || /^METHOD:REQUEST\s*$/im.test(String(p.body ?? "")))
      found = true;
  });
  return found;
}

// The message class the program tells signed and encrypted mails by.
export function messageClass(full) {
  if (isMeetingRequest(full)) return "IPM.Schedule.Meeting.Request";
  let signed = false, encrypted = false;
  walkParts(full, (p) => {
    const t = baseType(p.contentType);
    const ct = String(p.contentType ?? "").toLowerCase();
    if (t === "multipart/signed") signed = true;
    else if (t === "multipart/encrypted") encrypted = true;
    else if (t === "application/pkcs7-mime" || t === "application/x-pkcs7-mime") {
      if (/smime-type\s*=\s*"?signed-data/.test(ct)) signed = true;
      else encrypted = true;
    }
  });
  if (encrypted) return "IPM.Note.Secure";
  if (signed) return "IPM.Note.SMIME.MultipartSigned";
  return "IPM.Note";
}

const kEntities = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

// HTML reduced to its text: tags dropped, blocks and breaks as line ends,
// the common entities and numeric references decoded.
export function htmlToText(html) {
  return String(html ?? "")
    .replace(/<(script|style|head)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, "")
    .replace(/<br\s*\/?>/gi, "\r\n")
    .replace(/<\/(p|div|li|tr|h[1-6])\s*>/gi, "\r\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (m, e) => {
      if (e[0] === "#") {
        const n = e[1] === "x" || e[1] === "X" ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10);
        return Number.isFinite(n) && n <= 0x10ffff ? String.fromCodePoint(n) : m;
      }
      return kEntities[e.toLowerCase()] ?? m;
    })
    .replace(/(\r\n){3,}/g, "\r\n\r\n")
    .trim();
}

// The plain body (else the HTML reduced to text) and the HTML body.
export function bodies(full) {
  let plain = null, html = null;
  walkParts(full, (p) => {
    const t = baseType(p.contentType);
    if (String(p.headers?.["content-disposition"] ?? "").toLowerCase().startsWith("attachment")) return;
    if (t === "text/plain" && plain === null && typeof p.body === "string") plain = p.body;
    if (t === "text/html" && html === null && typeof p.body === "string") html = p.body;
  });
  return { body: plain ?? (html !== null ? htmlToText(html) : ""), htmlbody: html ?? "" };
}

// Dates in the user's short date and time format.
export function shortDate(date, locale) {
  const d = date instanceof Date ? date : new Date(date);
  if (Number.isNaN(d.getTime())) return "";
  return d.toLocaleString(locale, { dateStyle: "short", timeStyle: "short" });
}

// When the mail arrived: the date of the newest Received header, else its Date.
export function receivedDate(full, fallback) {
  const received = headerValues(full, "received");
  if (received.length) {
    const at = String(received[0]).lastIndexOf(";");
    const d = new Date(at >= 0 ? String(received[0]).slice(at + 1).trim() : NaN);
    if (!Number.isNaN(d.getTime())) return d;
  }
  return fallback;
}

// vCard text unfolded, into its property lines: [{name, params, value}].
function vcardLines(vcard) {
  return String(vcard ?? "").replace(/\r?\n[ \t]/g, "").split(/\r?\n/).map((line) => {
    const colon = line.indexOf(":");
    if (colon < 0) return null;
    const [name, ...params] = line.slice(0, colon).split(";");
    return { name: name.replace(/^.*\./, "").toUpperCase(), params, value: line.slice(colon + 1) };
  }).filter((l) => l);
}

// Splits a structured vCard value at unescaped ";" and unescapes it.
function vcardFields(value) {
  const out = [];
  let cur = "";
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (c === "\\" && i + 1 < value.length) {
      const n = value[++i];
      cur += n === "n" || n === "N" ? "\n" : n;
    } else if (c === ";") { out.push(cur); cur = ""; }
    else cur += c;
  }
  out.push(cur);
  return out;
}

// The contact card's values from a vCard: N, ORG, NICKNAME, TITLE, the
// first ADR, and GENDER as 1 (F), 2 (M) or 0.
export function contactFromVCard(vcard) {
  const first = {};
  for (const l of vcardLines(vcard)) if (!(l.name in first)) first[l.name] = l.value;
  const n = vcardFields(first.N ?? "");
  const adr = first.ADR !== undefined ? vcardFields(first.ADR) : [];
  // ADR: box; extended; street; locality; region; code; country.
  const address = [adr[0], adr[1], adr[2], [adr[5], adr[3]].filter((s) => s).join(" "), adr[4], adr[6]]
    .filter((s) => s).join("\n");
  const gender = String(first.GENDER ?? "").trim().toUpperCase()[0];
  return {
    firstname: n[1] ?? "", lastname: n[0] ?? "",
    company: vcardFields(first.ORG ?? "")[0] ?? "",
    nickname: vcardFields(first.NICKNAME ?? "")[0] ?? "",
    job: vcardFields(first.TITLE ?? "")[0] ?? "",
    address,
    gender: gender === "F" ? 1 : gender === "M" ? 2 : 0,
  };
}

// The primary e-mail address of a contact of the address-book API.
function primaryEmail(contact) {
  const p = contact?.properties ?? {};
  if (p.PrimaryEmail) return p.PrimaryEmail;
  const email = vcardLines(p.vCard ?? contact?.vCard).find((l) => l.name === "EMAIL");
  return email ? email.value : "";
}

// The personal address book's contact whose primary address is the sender's.
// The address is handed to the search as data and compared exactly.
export async function findSenderContact(api, email) {
  if (!email || !api.addressBooks) return null;
  const books = await api.addressBooks.list(false);
  const personal = books.find((b) => b.type === "addressBook" && !b.remote && !b.readOnly) ?? null;
  if (!personal) return null;
  const found = await api.contacts.quickSearch(personal.id, { searchString: email, includeRemote: false });
  const match = found.find((c) => primaryEmail(c).toLowerCase() === email.toLowerCase());
  if (!match) return null;
  return contactFromVCard(match.properties?.vCard ?? match.vCard ?? "");
}

// The item message for the host: its kind and values.
export async function buildItem(api, header, locale) {
  const full = await api.messages.getFull(header.id);
  const msgclass = messageClass(full);
  const meeting = msgclass === "IPM.Schedule.Meeting.Request";
  const author = parseAddress(header.author);
  const sender = headerValues(full, "sender")[0];
  const senderAddress = sender ? parseAddress(sender) : null;
  const onbehalf = senderAddress && senderAddress.email.toLowerCase() !== author.email.toLowerCase()
    ? senderAddress.name || senderAddress.email : "";
  const { body, htmlbody } = bodies(full);
  const attachments = api.messages.listAttachments ? (await api.messages.listAttachments(header.id)).length : 0;
  const contact = await findSenderContact(api, author.email);
  return {
    type: "item",
    kind: meeting ? "meeting" : "mail",
    item: {
      fromname: author.name || author.email,
      frommail: author.email,
      replynames: joinRecipients(headerValues(full, "reply-to")),
      onbehalf,
      to: joinRecipients(header.recipients ?? []),
      bcc: joinRecipients(header.bccList ?? []),
      cc: joinRecipients(header.ccList ?? []),
      subj: header.subject ?? "",
      body, htmlbody, rtfbody: "", companies: "",
      attachments,
      msgclass,
      contact,
      cdate: shortDate(header.date, locale),
      rdate: shortDate(receivedDate(full, header.date), locale),
    },
  };
}

// The message for anything that is not a mail: all values empty.
export function emptyItem() {
  return { type: "item", kind: "other", item: {} };
}
