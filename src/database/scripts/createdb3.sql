-- Phrase database, MySQL / MariaDB. Column order matters: copy statements
-- insert whole rows without a column list.
CREATE TABLE users (`uid` INT AUTO_INCREMENT PRIMARY KEY, `value` TEXT UNIQUE) ENGINE=InnoDB;
CREATE TABLE workgroups (wid INT AUTO_INCREMENT PRIMARY KEY, `value` TEXT UNIQUE) ENGINE=InnoDB;
CREATE TABLE domains (did INT AUTO_INCREMENT PRIMARY KEY, `value` TEXT UNIQUE) ENGINE=InnoDB;
CREATE TABLE `data` (
  id VARCHAR(36) UNIQUE PRIMARY KEY DEFAULT UUID(),
  pid VARCHAR(36) NULL DEFAULT NULL,
  owner INT NULL DEFAULT NULL,
  lastmoduser INT NULL DEFAULT NULL,
  color INT DEFAULT 0,
  icon INT DEFAULT NULL,
  createdate DATETIME DEFAULT UTC_TIMESTAMP(),
  moddate DATETIME DEFAULT UTC_TIMESTAMP(),
  pos INT DEFAULT 0,
  datatype INT DEFAULT 4,
  `desc` TEXT,
  atexttype INT DEFAULT 0,
  allowedapps TEXT,
  declinedapps TEXT,
  timingtype INT DEFAULT 0,
  timinginterval INT DEFAULT 0,
  pastetarget INT DEFAULT 0,
  pasteparams TEXT NULL,
  hint TEXT NULL,
  cm INT DEFAULT 0,
  editlid INT DEFAULT 1,
  tag INT DEFAULT -1,
  restorepath TEXT,
  `comment` TEXT DEFAULT NULL,
  `trigger` BLOB DEFAULT NULL,
  `rowid` INT AUTO_INCREMENT UNIQUE KEY,
  FOREIGN KEY (pid) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (owner) REFERENCES users (`uid`) ON DELETE SET NULL,
  FOREIGN KEY (lastmoduser) REFERENCES users (`uid`) ON DELETE SET NULL
) ENGINE=InnoDB;
CREATE TABLE folders (
  id VARCHAR(36) UNIQUE,
  popupvis INT DEFAULT -1,
  active INT DEFAULT -1,
  istemplate INT DEFAULT 0,
  info TEXT,
  ltextadd TEXT,
  rtextadd TEXT,
  sortfield INT DEFAULT 0,
  sortdir INT DEFAULT 0,
  sortmode INT DEFAULT 0,
  sortfield2 INT DEFAULT -2,
  sortdir2 INT DEFAULT 0,
  constr TEXT,
  querystr TEXT,
  fieldmap TEXT,
  cachedyndata INT DEFAULT 0,
  cachedate DATETIME DEFAULT UTC_TIMESTAMP(),
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE files (
  id VARCHAR(36) UNIQUE,
  popupvis INT DEFAULT -1,
  active INT DEFAULT -1,
  info TEXT,
  ltextadd TEXT,
  rtextadd TEXT,
  sortfield INT DEFAULT 0,
  sortdir INT DEFAULT 0,
  sortmode INT DEFAULT 0,
  sortfield2 INT DEFAULT -2,
  sortdir2 INT DEFAULT 0,
  password TEXT,
  passcheck INT DEFAULT 0,
  localpath TEXT,
  networkpath TEXT,
  urlpath TEXT,
  ftppath TEXT,
  sqlpath TEXT,
  filetype INT DEFAULT 0,
  doudp INT DEFAULT 0,
  syncdate DATETIME DEFAULT UTC_TIMESTAMP(),
  chid INT DEFAULT 0,
  hubchrowid INT DEFAULT 0,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE levels (lid INT AUTO_INCREMENT PRIMARY KEY, hk INT DEFAULT 0, `desc` TEXT) ENGINE=InnoDB;
CREATE TABLE datalevels (
  id VARCHAR(36),
  lid INT,
  `desc` TEXT,
  UNIQUE (id, lid),
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE phrases (
  id VARCHAR(36),
  lid INT,
  plain TEXT,
  rtf LONGBLOB,
  html TEXT,
  rtf1 TEXT,
  rtfd LONGBLOB,
  lang TEXT,
  viewmode INT DEFAULT 0,
  UNIQUE (id, lid),
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE vars (
  id VARCHAR(36) UNIQUE,
  `value` INT DEFAULT 0,
  inc INT DEFAULT 1,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE embfiles (
  fid INT AUTO_INCREMENT PRIMARY KEY,
  id VARCHAR(36),
  lid INT,
  `type` INT DEFAULT 0,
  `data` LONGBLOB,
  filename TEXT NOT NULL,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE floats (
  id VARCHAR(36),
  `uid` INT,
  x INT DEFAULT 0,
  y INT DEFAULT 0,
  width INT DEFAULT 96,
  height INT DEFAULT 20,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (`uid`) REFERENCES users (`uid`) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE datausers (
  id VARCHAR(36),
  `uid` INT,
  rights INT,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (`uid`) REFERENCES users (`uid`) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE dataworkgroups (
  id VARCHAR(36),
  wid INT,
  rights INT,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (wid) REFERENCES workgroups (wid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE datadomains (
  id VARCHAR(36),
  did INT,
  rights INT,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (did) REFERENCES domains (did) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE editusers (
  id VARCHAR(36),
  lid INT,
  `uid` INT,
  editdate DATETIME DEFAULT UTC_TIMESTAMP(),
  uguid VARCHAR(36),
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE,
  FOREIGN KEY (`uid`) REFERENCES users (`uid`) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE options (
  oid INT AUTO_INCREMENT PRIMARY KEY,
  version INT,
  historynum INT DEFAULT 0,
  historydays INT DEFAULT 0
) ENGINE=InnoDB;
CREATE TABLE datahistory (
  hid INT AUTO_INCREMENT PRIMARY KEY,
  id VARCHAR(36),
  lid INT,
  lastmoduser INT,
  color INT DEFAULT 0,
  icon INT DEFAULT NULL,
  moddate DATETIME,
  `desc` TEXT,
  atexttype INT DEFAULT 0,
  allowedapps TEXT,
  declinedapps TEXT,
  timingtype INT DEFAULT 0,
  timinginterval INT DEFAULT 0,
  pastetarget INT DEFAULT 0,
  pasteparams TEXT,
  hint TEXT,
  `comment` TEXT,
  `trigger` BLOB,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE,
  FOREIGN KEY (lastmoduser) REFERENCES users (`uid`) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE phraseshistory (
  hid INT,
  plain TEXT,
  rtf LONGBLOB,
  html TEXT,
  rtf1 TEXT,
  rtfd TEXT,
  viewmode INT DEFAULT 0,
  FOREIGN KEY (hid) REFERENCES datahistory (hid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE historyfiles (
  hid INT,
  `type` INT DEFAULT 0,
  `data` LONGBLOB,
  filename TEXT NOT NULL,
  FOREIGN KEY (hid) REFERENCES datahistory (hid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE userstats (
  id VARCHAR(36),
  `uid` INT,
  count INT DEFAULT 1,
  synccount INT DEFAULT 1,
  lastexec DATETIME DEFAULT UTC_TIMESTAMP(),
  UNIQUE (id, `uid`),
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (`uid`) REFERENCES users (`uid`) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE tags (tid INT AUTO_INCREMENT PRIMARY KEY, name TEXT UNIQUE) ENGINE=InnoDB;
CREATE TABLE datatags (
  id VARCHAR(36),
  tid INT,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (tid) REFERENCES tags (tid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE taglevels (
  tid INT,
  lid INT,
  name TEXT,
  UNIQUE (tid, lid),
  FOREIGN KEY (tid) REFERENCES tags (tid) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE comments (
  cid INT AUTO_INCREMENT PRIMARY KEY,
  id VARCHAR(36),
  `uid` INT NOT NULL,
  lid INT,
  flag INT DEFAULT 0,
  commentdate DATETIME DEFAULT UTC_TIMESTAMP(),
  moddate DATETIME DEFAULT UTC_TIMESTAMP(),
  `text` TEXT,
  FOREIGN KEY (id) REFERENCES `data` (id) ON DELETE CASCADE,
  FOREIGN KEY (`uid`) REFERENCES users (`uid`) ON DELETE CASCADE,
  FOREIGN KEY (lid) REFERENCES levels (lid) ON DELETE CASCADE
) ENGINE=InnoDB;
CREATE TABLE deleteditems (
  `rowid` INT AUTO_INCREMENT UNIQUE KEY,
  id VARCHAR(36),
  deldate DATETIME DEFAULT UTC_TIMESTAMP(),
  `desc` TEXT,
  datatype INT DEFAULT 4
) ENGINE=InnoDB;
CREATE TABLE syncedchanges (
  filename TEXT,
  uuid TEXT,
  syncdate DATETIME DEFAULT UTC_TIMESTAMP()
) ENGINE=InnoDB;
CREATE TABLE synclog (
  act INT,
  id VARCHAR(36),
  `desc` TEXT,
  datatype INT DEFAULT 4,
  filename TEXT,
  uuid TEXT,
  uname TEXT,
  syncdate DATETIME DEFAULT UTC_TIMESTAMP()
) ENGINE=InnoDB;

delimiter //
-- A content change (cm = -1) of a phrase archives the row, its content of
-- the edited level and its files; then the count and age limits apply to
-- this node's entries only. The new entry's key is the server's own.
CREATE TRIGGER DATA_SETDATES_UPD BEFORE UPDATE ON `data` FOR EACH ROW
BEGIN
  DECLARE newhid INT;
  DECLARE hnum INT;
  DECLARE hdays INT;
  IF NEW.cm = -1 THEN
    SET NEW.moddate = UTC_TIMESTAMP();
    IF OLD.datatype = 4 AND OLD.createdate IS NOT NULL AND OLD.moddate IS NOT NULL AND OLD.editlid IS NOT NULL THEN
      INSERT INTO datahistory (id, lid, lastmoduser, color, icon, moddate, `desc`, atexttype, allowedapps,
        declinedapps, timingtype, timinginterval, pastetarget, pasteparams, hint, `comment`, `trigger`)
      VALUES (OLD.id, OLD.editlid, OLD.lastmoduser, OLD.color, OLD.icon, OLD.moddate, OLD.`desc`, OLD.atexttype,
        OLD.allowedapps, OLD.declinedapps, OLD.timingtype, OLD.timinginterval, OLD.pastetarget, OLD.pasteparams,
        OLD.hint, OLD.`comment`, OLD.`trigger`);
      SET newhid = LAST_INSERT_ID();
      INSERT INTO phraseshistory (hid, plain, rtf, html, rtf1, rtfd, viewmode)
        SELECT newhid, plain, rtf, html, rtf1, rtfd, viewmode FROM phrases WHERE id = OLD.id AND lid = OLD.editlid;
      INSERT INTO historyfiles (hid, `type`, `data`, filename)
        SELECT newhid, `type`, `data`, filename FROM embfiles WHERE id = OLD.id AND lid = OLD.editlid;
      SELECT MAX(historynum), MAX(historydays) INTO hnum, hdays FROM options;
      IF hnum > 0 THEN
        DELETE FROM datahistory WHERE id = OLD.id AND hid NOT IN (
          SELECT hid FROM (SELECT hid FROM datahistory WHERE id = OLD.id
                           ORDER BY moddate DESC, hid DESC LIMIT hnum) AS keep);
      END IF;
      IF hdays > 0 THEN
        DELETE FROM datahistory WHERE id = OLD.id AND DATEDIFF(UTC_TIMESTAMP(), moddate) > hdays;
      END IF;
    END IF;
  END IF;
END //
CREATE TRIGGER COM_SETDATES_UPD BEFORE UPDATE ON comments FOR EACH ROW
BEGIN
  SET NEW.moddate = UTC_TIMESTAMP();
END //
CREATE PROCEDURE STARTEDIT (IN id CHAR(36), IN lid INT, IN auid INT, IN guid CHAR(36))
BEGIN
  DELETE FROM editusers WHERE `uid` = auid AND uguid = guid;
  INSERT INTO editusers (id, lid, `uid`, uguid) VALUES (id, lid, auid, guid);
END //
delimiter ;
