-- Users database (SQLite): the program instances linked to a synchronised file.
CREATE TABLE "options" ("version" Integer);
CREATE TABLE "users" (
  "uuid" TEXT UNIQUE PRIMARY KEY,
  "uname" TEXT,
  "fullname" TEXT,
  "version" Integer,
  "linkdt" DATETIME DEFAULT (DATETIME('now')),
  "ismaster" Integer DEFAULT 0,
  "os" Integer DEFAULT 0);
