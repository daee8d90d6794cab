-- Statistics database (SQLite), no foreign keys.
CREATE TABLE "domains" ("did" INTEGER PRIMARY KEY, "name" TEXT);
CREATE TABLE "users" (
  "uid" INTEGER PRIMARY KEY,
  "did" INTEGER,
  "name" TEXT,
  "groups" TEXT,
  "speed" INTEGER,
  "loan" REAL);
CREATE TABLE "files" ("fid" INTEGER PRIMARY KEY, "guid" TEXT);
CREATE TABLE "descriptions" (
  "descid" INTEGER PRIMARY KEY,
  "fid" INTEGER,
  "dataid" TEXT,
  "name" TEXT,
  UNIQUE ("fid", "dataid"));
CREATE TABLE "actions" (
  "aid" INTEGER PRIMARY KEY,
  "uid" INTEGER,
  "fid" INTEGER,
  "pid" TEXT,
  "parenttype" INTEGER DEFAULT 0,
  "dataid" TEXT,
  "datatype" INTEGER DEFAULT 0,
  "action" INTEGER,
  "actiondata" INTEGER DEFAULT 0,
  "actiondata2" INTEGER DEFAULT 0,
  "actiondatastr" TEXT,
  "actiondatastr2" TEXT,
  "date" DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE "options" ("oid" INTEGER PRIMARY KEY, "version" INTEGER);
